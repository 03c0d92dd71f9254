// placeholder until the scan library has sources
