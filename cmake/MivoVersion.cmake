# The version block, with the same values the Windows executable's resource carries.
set(MIVO_COMPANY_NAME "Mivo CRM")
set(MIVO_PRODUCT_NAME "Mivo CRM Desktop")
set(MIVO_INTERNAL_NAME "MivoCRM")
set(MIVO_ORIGINAL_FILENAME "MivoCRM.exe")
set(MIVO_FILE_DESCRIPTION "Mivo CRM Desktop")
set(MIVO_LEGAL_COPYRIGHT "Copyright (C) 2026 Mivo CRM. All rights reserved.")
set(MIVO_VERSION_TEXT
    "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}+${PROJECT_VERSION_TWEAK}")
