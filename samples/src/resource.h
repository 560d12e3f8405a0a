/* Resource ids of the sample image. */
#define IDS_GREETING 1
#define IDS_FAREWELL 2
#define IDS_TITLE 17
#define IDD_SAMPLE 100
#define IDM_SAMPLE 200
#define IDI_SAMPLE 300
#define IDR_BLOB 1
