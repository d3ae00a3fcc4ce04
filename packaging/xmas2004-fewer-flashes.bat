@rem Starts xmas2004 with fewer flashes: at most three general and three red in any second.
@start "" "%~dp0xmas2004.exe" --gentle
