// Resource numbers of the bench window, shared by its code and its resource script.
#pragma once

#define IDI_BENCH 128

#define IDD_BENCH 200
#define IDD_SETTINGS 201
#define IDD_CLOSE 202
#define IDD_LOG 203

// The bench window.
#define IDC_TOTALS 1000
#define IDC_NOTICE 1001
#define IDC_HEAD_KEY 1002
#define IDC_HEAD_PORT 1003
#define IDC_HEAD_ADAPTER 1004
#define IDC_HEAD_STATE 1005
#define IDC_HEAD_BAR 1006
#define IDC_HEAD_TIMING 1007
#define IDC_NO_SLOTS 1008
#define IDC_RECORDS_LABEL 1009
#define IDC_RECORDS_PATH 1010
#define IDC_OPEN_FOLDER 1011
#define IDC_SAVE_REPORT 1012
#define IDC_SETTINGS 1013
#define IDC_REPORT_PAGE 1014
// A row's controls: IDC_ROW_FIRST + 10 * (slot - 1) + the control's place in the row.
#define IDC_ROW_FIRST 1100

// The settings.
#define IDC_CHOSEN_PORTS 1300
#define IDC_PORT_LIST 1301
#define IDC_ALL_ADAPTERS 1302
#define IDC_MATCH_ONLY 1303
#define IDC_MATCH 1304
#define IDC_RECORDS 1305
#define IDC_RECORDS_BROWSE 1306
#define IDC_IMAGE 1307
#define IDC_IMAGE_BROWSE 1308
#define IDC_HOLD 1309

// Closing while boards are in progress.
#define IDC_CLOSE_TEXT 1400
#define IDC_LET_FINISH 1401
#define IDC_GIVE_UP 1402

// A slot's log.
#define IDC_LOG_LINES 1500
#define IDC_LOG_WORDS 1501

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
