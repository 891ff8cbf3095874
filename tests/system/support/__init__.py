"""What the system tests share: waiting, started parts, the program's runs, pictures."""
