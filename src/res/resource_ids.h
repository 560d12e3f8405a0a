#pragma once
// Resource, control and command ids, shared by the dialogs' logic and every front end.

namespace morvane::res {

// Dialog templates.
constexpr int IDD_ABOUTBOX = 100;
constexpr int IDD_MORVANE_DIALOG = 102;
constexpr int IDD_CALC = 131;
constexpr int IDD_ADDSECTION = 134;
constexpr int IDD_IMPORT = 137;
constexpr int IDD_EXPORT = 139;
constexpr int IDD_RELOCATION = 141;
constexpr int IDD_TLS = 143;
constexpr int IDD_RESOURCE = 145;
constexpr int IDD_DEBUG = 147;
constexpr int IDD_DELAY_IMPORT = 149;
constexpr int IDD_BOUND_IMPORT = 151;
constexpr int IDD_IAT = 153;
constexpr int IDD_LOAD_CONFIG = 155;
constexpr int IDD_CERTIFICATES = 157;
constexpr int IDD_CLR = 159;
constexpr int IDD_RICH = 161;
constexpr int IDD_OVERLAY = 163;
constexpr int IDD_BYTE_VIEW = 165;

// Menus, strings, icons.
constexpr int IDR_MENU_SECTIONS = 133;  // "地址转换", "添加区段"
constexpr int IDR_MENU_TABLE = 136;     // "地址转换"
constexpr int IDR_MENU_OPEN = 150;      // "打开…", after either of the two above or alone
constexpr int IDR_MENU_BYTES = 152;     // "在十六进制中查看", after the table's own menu
constexpr int IDR_MENU_VIEWS = 154;     // "Rich 头", "附加数据": the viewers that no directory row opens
constexpr int IDS_ABOUTBOX = 101;
constexpr int IDR_MAINFRAME = 128;

// Commands.
constexpr int ID_ADD_SECTION = 32772;
constexpr int ID_ADDRESS_CONVERT = 32774;
constexpr int ID_OPEN_FILE = 32776;   // "打开…" and Ctrl+O: the file dialog, then the open flow of a drop
constexpr int ID_VIEW_BYTES = 32780;  // the byte view at the bytes of the table's row
constexpr int ID_BYTES_GOTO = 32781;  // Ctrl+G in the byte view: to the "go to" boxes
constexpr int ID_BYTES_COPY = 32782;  // Ctrl+C in the byte view: the selected bytes as hexadecimal text
constexpr int ID_SHOW_RICH = 32778;
constexpr int ID_SHOW_OVERLAY = 32779;
constexpr int IDM_ABOUTBOX = 0x0010;  // the About item of the system menu

// Controls. Some ids are used by more than one dialog, each in its own template.
constexpr int IDC_STATIC = -1;
constexpr int IDC_MAIN_LIST = 1001;  // main table; also the TLS viewer's list
constexpr int IDC_MAIN_TREE = 1002;  // header tree; also the resource viewer's tree
constexpr int IDC_CALC_RVA = 1005;
constexpr int IDC_CALC_FOA = 1006;
constexpr int IDC_CALC_VA = 1007;
constexpr int IDC_CALC_CLEAR = 1008;
constexpr int IDC_CALC_CONVERT = 1009;
constexpr int IDC_ADDSEC_CONFIRM = 1010;
constexpr int IDC_ADDSEC_NAME = 1011;
constexpr int IDC_ADDSEC_SIZE = 1012;
constexpr int IDC_ADDSEC_FILL = 1013;
constexpr int IDC_ADDSEC_CHARACTERISTICS = 1014;
constexpr int IDC_ADDSEC_ALIGNED = 1080;         // the check box of the aligned placement
constexpr int IDC_ADDSEC_PLACEMENT_NOTE = 1081;  // the line under it
constexpr int IDC_IMPORT_DLLS = 1012;
constexpr int IDC_IMPORT_THUNKS = 1013;
constexpr int IDC_EXPORT_OFFSET = 1014;
constexpr int IDC_EXPORT_NAME = 1015;
constexpr int IDC_EXPORT_CHARACTERISTICS = 1016;
constexpr int IDC_EXPORT_NAME_ORDINALS = 1017;
constexpr int IDC_EXPORT_NAME_TEXT = 1018;
constexpr int IDC_EXPORT_NAMES = 1019;
constexpr int IDC_EXPORT_FUNCTIONS_ADDRESS = 1020;
constexpr int IDC_EXPORT_NUMBER_OF_NAMES = 1021;
constexpr int IDC_EXPORT_NUMBER_OF_FUNCTIONS = 1022;
constexpr int IDC_EXPORT_BASE = 1023;
constexpr int IDC_EXPORT_FUNCTIONS = 1024;
constexpr int IDC_RELOC_BLOCKS = 1025;
constexpr int IDC_RELOC_ENTRIES = 1026;
constexpr int IDC_TLS_LIST = 1001;
constexpr int IDC_RES_TREE = 1002;
constexpr int IDC_RES_ROOT_NAMED = 1029;
constexpr int IDC_RES_ROOT_ID = 1030;
constexpr int IDC_RES_DIR_NAMED = 1031;
constexpr int IDC_RES_DIR_ID = 1017;
constexpr int IDC_RES_ITEM_RVA = 1032;
constexpr int IDC_RES_ITEM_FOA = 1033;
constexpr int IDC_RES_ITEM_SIZE = 1034;
constexpr int IDC_DEBUG_LIST = 1035;
constexpr int IDC_DELAY_DLLS = 1036;
constexpr int IDC_DELAY_THUNKS = 1037;
constexpr int IDC_BOUND_LIST = 1038;
constexpr int IDC_IAT_LIST = 1039;
constexpr int IDC_LOAD_CONFIG_FIELDS = 1040;
constexpr int IDC_LOAD_CONFIG_HANDLERS = 1041;
constexpr int IDC_CERT_LIST = 1042;
constexpr int IDC_CERT_SIGNER = 1043;
constexpr int IDC_CERT_ISSUER = 1044;
constexpr int IDC_CERT_SERIAL = 1045;
constexpr int IDC_CERT_DIGEST_ALGORITHM = 1046;
constexpr int IDC_CERT_SIGNING_TIME = 1047;
constexpr int IDC_CERT_SIGNED_DIGEST = 1048;
constexpr int IDC_CERT_DIGEST_CHECK = 1049;
constexpr int IDC_CERT_SIGNATURE_CHECK = 1076;
constexpr int IDC_CERT_VERDICT = 1077;
constexpr int IDC_CERT_TIMESTAMP_AUTHORITY = 1078;
constexpr int IDC_CERT_CERTIFICATES = 1079;
constexpr int IDC_BYTES_LIST = 1070;
constexpr int IDC_BYTES_FOA = 1071;
constexpr int IDC_BYTES_RVA = 1072;
constexpr int IDC_BYTES_VA = 1073;
constexpr int IDC_BYTES_GO = 1074;
constexpr int IDC_BYTES_SELECTION = 1075;
constexpr int IDC_CLR_HEADER = 1050;
constexpr int IDC_CLR_METADATA = 1051;
constexpr int IDC_CLR_STREAMS = 1052;
constexpr int IDC_RICH_LIST = 1058;
constexpr int IDC_RICH_KEY = 1059;
constexpr int IDC_RICH_START = 1060;
constexpr int IDC_RICH_CHECKSUM = 1061;
constexpr int IDC_RICH_VALID = 1062;
constexpr int IDC_OVERLAY_START = 1063;
constexpr int IDC_OVERLAY_SIZE = 1064;
constexpr int IDC_OVERLAY_KIND = 1065;
constexpr int IDC_OVERLAY_BYTES = 1066;

}  // namespace morvane::res
