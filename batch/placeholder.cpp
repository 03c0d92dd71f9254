// placeholder until the batch library has sources
