// placeholder until the report library has sources
