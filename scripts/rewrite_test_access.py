#!/usr/bin/env python3
"""Rewrites the tests' direct use of main-window members into use through the window's accessor
for the object that holds (or will hold) each member: `form->StringGridPumpRoomPumps` becomes
`form->pumpRoomPage().StringGridPumpRoomPumps`, `form->systems[0]` becomes
`form->model().systems[0]`. Members of the frame itself stay as they are.

The owner of a member is taken from the section of app/ui/MainUnit.h it is declared in, unless
NAMED below says otherwise; members of the model and the table store go to model() and tables().
Only variables the file declares as a TMainForm (pointer or reference, or a fixture's `form`)
are rewritten. Run it from the repository root:

    scripts/rewrite_test_access.py [--only ACCESSOR,...] [--dry-run] [files...]

Without files it rewrites every test source that uses the window. It is idempotent: an access
that goes through an accessor already is left alone.
"""
import argparse
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
HEADER = ROOT / "app/ui/MainUnit.h"

# Section headings of MainUnit.h (a unique part of the comment line) -> accessor; "" is the frame.
SECTIONS = [
    ("---- Lifecycle", ""),
    ("---- Frame: page control", ""),
    ("---- Page navigation and settings", ""),
    ("Hooks of the pages that navigation calls", ""),
    ("Settings and data-file information", ""),
    ("Tables of the current customer", ""),
    ("---- Table store (store/)", ""),
    ("---- Link and Online page", "gateway"),
    ("Online page: navigation, node status", "onlinePage"),
    ("Online bulk operations", "writeToPODsPanel"),
    ("Live Data Mode", "onlineDataViews"),
    ("Importing PODs into the setup", "importPODsPanel"),
    ("---- Setup and calibration", ""),
    ("Setup tab frame: the side buttons", "setupTab"),
    ("\"Copy System\" of the Dispensers page", "dispensersPage"),
    ("CCP / System panel", "systemsPage"),
    ("Cost page and bottle sizes", "costPage"),
    ("Pricing page (setup/ui/PricingPage.cpp)", "pricingPage"),
    ("Node grids of the setup pages", ""),
    ("Pump Room page (setup/ui/PumpRoomPage.cpp)", "pumpRoomPage"),
    ("Dispensers page: the buttons grids", "dispensersPage"),
    ("Assigning to buttons", "dispensersPage"),
    ("Cocktails, pour styles and button groups", "dispensersPage"),
    ("Node editor (setup/ui/SystemEditUnit.cpp)", "nodeEditor"),
    ("Node copies (setup/ui/NodeCopyUnit.cpp)", "nodeEditor"),
    ("Calibration tab (setup/ui/CalibrationTab.cpp)", "calibrationPage"),
    ("---- Readings and reports", ""),
    ("Report groups (reports/ui/ReportGroupsMain.cpp)", "reportsState"),
    ("Report configurations and the report setup page", "reportSetupPage"),
    ("Printouts, saved reports, export", "createReportPage"),
    ("The setup pages' printouts", "createReportPage"),
    ("Stored readings: the readings list", "createReportPage"),
    ("Reading setups, taking a reading", "readingSetupPage"),
    ("The scheduler layer's settings", "readingSetupPage"),
    ("---- Tools and help", "helpPage"),
    ("Customers and the import of the older program", "customerManagement"),
]

# Members whose owner is not that of their section.
NAMED = {
    "frame": """BuildNavigation BuildOnlineTab BuildSetupTab BuildReportsTab BuildCalibrationTab
        BuildToolsTab BuildHelpTab BuildSetupPagesAtStart BuildCalibrationPageAtStart BuildDispensersPageAtStart
        BuildOnlinePageAtStart BuildReadingPagesAtStart BuildReportsPagesAtStart BuildToolsPagesAtStart CloseDataStore TellUnreadableFile ButtonReadings ButtonReports
        ButtonReportsCreateReportAdvanced""",
    "workspace": """exeDir exeBaseName defaultDataDir customersDir dataDir versionText buildText
        tasksFolder dataDirOfSettings screenScale iniFileName settingsFileName""",
    "gateway": "WaitForLinkReady",
    "services": "chooseDirectory chooseExportFile printReport PrintPreparedDocument",
    "toolsPage": """ComboBoxViewType ComboBoxViewTypeChange ToolsShow StaticTextToolsLastCalibrated
        StaticTextToolsLastSetupChange StaticTextToolsLastOnlineWrite StaticTextToolsLastReadingTaken
        ButtonCustsomerManagement ButtonImportBrands ButtonCustsomerManagementClick ButtonImportBrandsClick""",
    "schedulePage": """PanelSchedule PanelScheduleEnter StaticTextScheduleLastCheck StaticTextScheduleWarning
        ShowSchedulerCheck AdvStringGridSchedule TimerSchedulerCheck TimerSchedulerCheckTimer
        AdvStringGridScheduleGetCellColor BuildSchedulePanel""",
    "takeReadingPage": """PanelTakeReading PanelTakeReadingEnter ComboBoxReadingName ButtonTakeReading
        ButtonTakeReadingClick ButtonReadingSetupPage ButtonReadingSetupPageClick ButtonViewScheduledReadings
        ButtonViewScheduledReadingsClick""",
    "readingRunner": """TakeReading readingWork lastReadingSucceeded unattendedExitStatus""",
    "readingScheduler": """ScheduleReadingTask RemoveReadingTask GetScheduledTaskTriggerText
        ScheduledForThisCustomer SchedulerSetup UseScheduledJobDataDir crontabProgram dispatcherProgram
        jobDataDirMissing""",
    "readingSetupPage": "PanelAdvancedReadingSetup PanelAdvancedReadingSetupEnter",
    "reportsState": """reportConfig reportConfigName reportButtonGroupNames reportReportGroupNames
        reportControlsBusy loadingReportConfig reportPreviewBusy ReportConfigPath SaveReportConfiguration
        LoadReportConfiguration reportData reportPrintouts AssembleCompositeReport PrepareReportDocument
        ReportAfterReading reportStepFailed""",
    "createReportPage": """PanelCreateReport PanelCreateReportEnter RefreshReportPreview
        BitmapButtonSetupReportGroupsClick StringGridCheckSortReportsStationsToInclude CheckBoxReportsAllGroups""",
    "reportSetupPage": "PanelAdvancedReportSetup PanelAdvancedReportSetupEnter",
    "calibrationPage": "PanelCalibrateSimple PanelCalibrateSimpleEnter",
    "onlinePage": """LabelOnlineCustomerSupportMode BuildStationImage DisableOnlineControls
        ButtonOnlineSystemStatusClick ComboBoxOnlineSystemChange""",
    "onlineStatusPanel": """PanelOnlineSystemStatus PanelOnlineSystemStatusEnter StringGridPODStatus
        StringGridPOPStatus StringGridCCPStatus StaticTextOnlineSystemStatusMessage ButtonOnlineSyncStatus
        ButtonOnlineClearLANErrors ButtonOnlineEnableAllECR ButtonOnlineDisableAllECR
        ButtonOnlineLockAllDispensers ButtonOnlineUnlockAllDispensers ButtonOnlineClearLANErrorsClick
        ButtonOnlineEnableAllECRClick ButtonOnlineDisableAllECRClick ButtonOnlineLockAllDispensersClick
        ButtonOnlineUnlockAllDispensersClick ButtonOnlineSyncStatusClick RunSystemWideCommand
        OnlineStatusCellValidate OnlineStatusRowEditable
        StringGridPODStatusCanEditCell StringGridPODStatusGetEditorType StringGridPODStatusSelectCell
        StringGridPODStatusCellValidate StringGridPODStatusGetCellColor StringGridPODStatusEditingDone
        StringGridPOPStatusCanEditCell StringGridPOPStatusGetEditorType StringGridPOPStatusSelectCell
        StringGridPOPStatusCellValidate StringGridPOPStatusGetCellColor StringGridPOPStatusEditingDone""",
    "onlineDataViews": """CommitOnlineGridEdit pendingEditGrid pendingEditCol pendingEditRow
        PanelOnlinePLUs PanelOnlinePourTimes PanelOnlineValveConnects PanelOnlineNumberOfPours
        PanelOnlinePLUsEnter PanelOnlinePourTimesEnter PanelOnlineValveConnectsEnter PanelOnlineNumberOfPoursEnter
        AdvStringGridOnlinePLU1 AdvStringGridOnlinePLU2 AdvStringGridOnlinePourTimes1 AdvStringGridOnlinePourTimes2
        AdvStringGridOnlineValveConnects1 AdvStringGridOnlineValveConnects2 AdvStringGridOnlineNumPours1
        AdvStringGridOnlineNumPours2 EditOnlinePLUPS1Offset EditOnlinePLUPS2Offset EditOnlinePLUPS3Offset
        EditOnlinePLUECRDump StaticTextOnlinePLUMessage StaticTextOnlinePourTimesMessage
        StaticTextOnlineValveConnectsMessage StaticTextOnlineNumberOfPoursMessage VerifyOnlineData
        AdvStringGridOnlineGetCellColor SetPLUEditsWritable SetPLUEditsReadOnly OnlineViewMessage
        ButtonOnlineSyncPLUs ButtonOnlineSyncValveConnects ButtonOnlineClearTallies ButtonOnlineClearAllTallies
        ButtonOnlineSyncValveConnectsClick ButtonOnlineSyncPLUsClick ButtonOnlineClearTalliesClick
        ButtonOnlineClearAllTalliesClick""",
    "writeToPODsPanel": """PanelOnlineWriteToPODs PanelOnlineWriteToPODsEnter EditOnlineWritePODsStartButton
        EditOnlineWritePODsEndButton GroupBoxStationInformation""",
    "importPODsPanel": "PanelOnlineReadFromPODs PanelDatabaseError PanelOnlineReadFromPODsEnter",
    "systemsPage": """PanelSetupCCPSystem PanelSetupCCPSystemEnter StaticTextSetupErrorMessageTitle
        StaticTextSetupErrorMessage MeasurementComboBoxChange""",
    "setupTab": "ButtonSetupCCPSystemClick ButtonSetupPumpRoomClick",
    "pumpRoomPage": """PanelSetupPumpRoom PanelSetupPumpRoomEnter AdvStringGridSetupPumpRoomNodes
        ComboBoxPumpRoomSystem AdvStringGridSetupPumpRoomNodesSelectCell AdvStringGridSetupPumpRoomNodesGetCellColor
        AdvStringGridSetupPumpRoomNodesDblClickCell ComboBoxPumpRoomSystemChange ButtonPumpRoomCopyPOPClick
        ButtonPumpRoomPrintPOPClick""",
    "costPage": """PanelSetupCost PanelSetupCostEnter AdvStringGridCostNodes ComboBoxSetupCostSystems
        AdvStringGridCostNodesSelectCell AdvStringGridCostNodesGetCellColor ComboBoxSetupCostSystemsChange
        LabelSetupCostPOPNumber LabelSetupCostPOPName ButtonCostCopyPOPClick ButtonSetupCostPrintCostInfoClick""",
    "pricingPage": """PanelSetupPricing PanelSetupPricingEnter AdvStringGridPricingNodes ComboBoxSetupPricingSystems
        AdvStringGridPricingNodesSelectCell AdvStringGridPricingNodesGetCellColor ComboBoxSetupPricingSystemsChange
        LabelSetupPricingPODNumber LabelSetupPricingPODName ButtonSetupPricingCopyPODClick ButtonSetupPricingPrintClick
        ButtonSetupPricingGotoCostClick""",
    "setupPrintouts": "PrintPOPInformation PrintCostInformation PrintPriceInformation PrintDispenserInformation",
    "dispensersPage": """PanelSetupDispensers PanelSetupDispensersEnter AdvStringGridSetupDispensersNodes
        ComboBoxSetupDispensersPullDownSystem PanelDispensersSystemPullDown AdvStringGridSetupDispensersNodesSelectCell
        AdvStringGridSetupDispensersNodesGetCellColor AdvStringGridSetupDispensersNodesDblClickCell
        ComboBoxSetupDispensersPullDownSystemChange DispensersNoPodForPop DispensersNoPopForPod
        ClearDispensersButtonGrids ButtonSetupDispensersCopyPODClick ButtonSetupDispensersPrintPODClick""",
}

MODEL_HEADER = ROOT / "store/SystemModel.h"
TABLE_HEADERS = [ROOT / "store/CustomerTables.h", ROOT / "store/TableStore.h"]

DECL = re.compile(r"^\s+(?:static\s+|virtual\s+|explicit\s+|const\s+|inline\s+)*[\w:<>,\s\*&\[\]]*?[\s\*&]"
                  r"(\w+)\s*(?:\(|=|\{|;|\[)")


def declared_names(path, struct_name=None):
    """Names declared at member level of the header (methods and data members)."""
    names = []
    depth = 0
    inside = struct_name is None
    for line in path.read_text().split("\n"):
        if struct_name and re.match(rf"^(struct|class) {struct_name}\b", line):
            inside = True
        if inside and depth == 1:
            m = DECL.match(line)
            if m and not line.strip().startswith(("//", "return", "using", "friend")):
                names.append(m.group(1))
        depth += line.count("{") - line.count("}")
        if struct_name and inside and depth == 0 and "}" in line:
            inside = False
    return names


def member_table():
    table = {}
    current = ""
    depth = 0
    inside = False
    for line in HEADER.read_text().split("\n"):
        if line.startswith("class TMainForm"):
            inside = True
        if inside:
            for heading, accessor in SECTIONS:
                if heading in line and line.strip().startswith("//"):
                    current = accessor
            if depth == 1 and not line.strip().startswith("//"):
                m = DECL.match(line)
                if m:
                    table.setdefault(m.group(1), current)
            depth += line.count("{") - line.count("}")
            if depth == 0 and "};" in line:
                break
    for name in declared_names(MODEL_HEADER, "SystemModel"):
        table.setdefault(name, "model")
    for header, struct in zip(TABLE_HEADERS, ["CustomerTables", "TableStore"]):
        for name in declared_names(header, struct):
            table.setdefault(name, "tables")
    for accessor, names in NAMED.items():
        for name in names.split():
            table[name] = "" if accessor == "frame" else accessor
    # The accessors themselves and what the frame still holds stay as they are.
    accessors = {accessor for _, accessor in SECTIONS} | set(NAMED) | {"model", "tables", "workspace", "services"}
    for name in accessors | {"workspace_", "services_"}:
        table[name] = ""
    return {k: v for k, v in table.items() if v}


FORM_VARS = re.compile(r"\bTMainForm\s*([*&])\s*(?:const\s+)?(\w+)")


def form_variables(text):
    found = {}
    for kind, name in FORM_VARS.findall(text):
        found[name] = "." if kind == "&" else "->"
    if "MainWindowOnEmulator" in text or "SetupWindow" in text or "MainWindowWithLinkDialogs" in text:
        found.setdefault("form", "->")
    if "std::make_unique<TMainForm>" in text or "new TMainForm" in text:
        for m in re.finditer(r"\b(?:auto|TMainForm\*)\s+(\w+)\s*=\s*(?:std::make_unique<TMainForm>|new TMainForm)", text):
            found.setdefault(m.group(1), "->")
    for name in re.findall(r"(?:unique_ptr|QPointer)<TMainForm>\s*&?\s*(\w+)", text):
        found.setdefault(name, "->")
    found.setdefault("MainForm", "->")
    return found


def rewrite(text, table, only):
    variables = form_variables(text)
    if not variables:
        return text, 0
    count = 0
    alternatives = "|".join(re.escape(v) for v in sorted(variables, key=len, reverse=True))
    pattern = re.compile(rf"(?<![\w.>])({alternatives})(->|\.)(\w+)\b(?!\s*\()?")

    def replace(m):
        nonlocal count
        var, arrow, name = m.group(1), m.group(2), m.group(3)
        accessor = table.get(name)
        if not accessor or (only and accessor not in only):
            return m.group(0)
        count += 1
        return f"{var}{arrow}{accessor}().{name}"

    return pattern.sub(replace, text), count


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--only", default="")
    parser.add_argument("--dry-run", action="store_true")
    parser.add_argument("--table", action="store_true", help="print the member table and stop")
    parser.add_argument("files", nargs="*")
    args = parser.parse_args()
    table = member_table()
    if args.table:
        for name, accessor in sorted(table.items(), key=lambda kv: (kv[1], kv[0])):
            print(f"{accessor:20} {name}")
        return 0
    only = set(filter(None, args.only.split(",")))
    files = [pathlib.Path(f) for f in args.files] or sorted(
        p for p in (ROOT / "tests").rglob("*") if p.suffix in (".cpp", ".h") and "TMainForm" in p.read_text(errors="ignore")
        or p.suffix in (".cpp", ".h") and ("MainWindowOnEmulator" in p.read_text(errors="ignore") or "SetupWindow" in p.read_text(errors="ignore")))
    total = 0
    for path in files:
        text = path.read_text()
        new, count = rewrite(text, table, only)
        if count:
            total += count
            print(f"{path.relative_to(ROOT) if path.is_absolute() else path}: {count}")
            if not args.dry_run:
                path.write_text(new)
    print(f"{total} accesses rewritten", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
