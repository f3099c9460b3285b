// Resource numbers of the program, shared by the code and the resource scripts.
#pragma once

#define IDD_ABOUT 100
#define IDS_ABOUT_MENU 101
#define IDD_MAIN 102
#define IDS_SOCKETS_FAILED 103
#define IDI_MAIN 128

// System-menu command of the About item; the platform keeps the low four bits for itself.
#define IDM_ABOUT 0x0010

#define IDC_REPAIR 1000
#define IDC_LOG 1001
#define IDC_STAGE_PROGRESS 1002
#define IDC_CHUNK_PROGRESS 1003
#define IDC_PORT_COMBO 1008

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
