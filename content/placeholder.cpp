// Replaced by the generated tables.
