// Placeholder until the namespace tests land.
