#!/bin/bash
# Checks the shipping 32-bit program file (see check-win32-pe.py).
#   check-win32-pe.sh build/win32/app/RepairVELDLoader.exe
exec python3 "$(dirname "${BASH_SOURCE[0]}")/check-win32-pe.py" "$@"
