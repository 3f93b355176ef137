#pragma once
// The program's shared variables. Every subsystem's handlers read and write them directly, and
// tests read and set them the same way; there are no accessors. A value never set is 0 or "".

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace kelvo {

struct State {
    // ---- current element and element counts -------------------------------------------
    std::string ElementKind;      // a PageElementKind, or "" (see elements.h)
    int16_t NewElementIndex = 0;  // index of the element about to be created (1..9999)
    int16_t TextCount = 0;        // upper bounds of the indices in use; never lowered
    int16_t PicCount = 0;
    int16_t HotspotCount = 0;
    int16_t CurrentTextIndex = 0;
    int16_t CurrentPicIndex = 0;
    int16_t CurrentHotspotIndex = 0;
    int16_t CurrentLabelIndex = 0;
    int16_t HoverElementIndex = 0;

    // ---- interaction flags (0/1) -------------------------------------------------------
    int DrawArmed = 0;
    int GestureActive = 0;
    int DragDrawing = 0;
    int DragResizing = 0;
    int DragMoving = 0;
    int BlockShift = 0;
    int BlockShiftRunning = 0;

    // ---- busy flags (0/1), tested on entry by the handlers they guard --------------------
    int CanvasBusy = 0;
    int UndoRebuildBusy = 0;
    int EditBusy = 0;
    int MouseMoveBusy = 0;
    int TextLoading = 0;
    int PageLoadPending = 0;  // a page is being read into this editor; steps wait for its end

    // ---- drag state, twips --------------------------------------------------------------
    float DrawStartX = 0, DrawStartY = 0;
    float ResizeStartLeft = 0, ResizeStartTop = 0;
    float MoveLastX = 0, MoveLastY = 0;
    int GrabLeftEdge = 0, GrabRightEdge = 0, GrabTopEdge = 0, GrabBottomEdge = 0;
    float MoveOriginLeft = 0, MoveOriginTop = 0;
    int16_t MovedHotspotIndex = 0;
    int ShowPanelOnGridMouseUp = 0;

    // ---- floating panel drag ------------------------------------------------------------
    int PanelDragGrabbed = 0;
    float PanelGrabX = 0, PanelGrabY = 0;
    float PanelDropX = 0, PanelDropY = 0;

    // ---- paste point, canvas twips ------------------------------------------------------
    float GridClickX = 0, GridClickY = 0;
    float PasteX = 0, PasteY = 0;

    // ---- canvas layout ------------------------------------------------------------------
    float SavedFormWidth = 0, SavedFormHeight = 0;  // main window size at the last layout
    int32_t GridHeightAtLayout = 0;                 // canvas height in whole twips

    // ---- undo history ------------------------------------------------------------------
    int32_t UndoMax = 0;    // newest step
    int32_t UndoIndex = 0;  // step on show
    int UndoStepped = 0;
    std::string RestorePngName;  // PNG picture being restored by the snapshot rebuild

    // ---- start-up and environment --------------------------------------------------------
    int StartupDone = 0;
    std::string WindowsVersionName;
    std::string WindowsPlatformText;
    std::string WindowsVersionNumber;
    std::string LoadPagePath;
    std::string LoadPageFolder;
    int32_t MaxControlIndexValue = 0;

    // ---- options -----------------------------------------------------------------------
    int JpegQuality = 0;
    int JpegProgressive = 0;
    std::string PictureAutosizeMarker;  // "_a_" or "_n_"
    int32_t PageBackgroundColour = 0;   // BGR

    // ---- page file settings ---------------------------------------------------------------
    int PageModified = 0;
    std::string SavePageName;
    std::string PageFolder;
    std::string SavePagePath;
    std::string PicturesFolderName;
    int UseUploadFolder = 0;
    std::string BackupPageFolder;
    std::string BackupSavePageName;
    std::string BackupSavePagePath;
    int BackupUseUploadFolder = 0;
    std::string BackupPicturesFolderName;
    std::string SaveTrayFolder;
    int NewPageAfterSave = 0;
    // Load Webpage asked for a page: the restart hands it to the next process, activations wait.
    int PageLoadRequested = 0;
    int QuitAfterSave = 0;

    // Enabled states of the top menus kept while the save tray is up.
    bool SavedEnabledFile = false, SavedEnabledEdit = false, SavedEnabledRTBox = false,
         SavedEnabledUndoToZero = false, SavedEnabledUndo = false, SavedEnabledUndoCounter = false,
         SavedEnabledRedo = false, SavedEnabledRedoToMax = false, SavedEnabledPreview = false,
         SavedEnabledOptions = false, SavedEnabledHelp = false, SavedEnabledQuit = false;
    // File, Edit, RTBox, UndoToZero, Undo, UndoCounter, Redo, RedoToMax, Options during a preview.
    std::array<bool, 9> PreviewSavedMenuStates{};

    // ---- chooser and picture import hand-over ------------------------------------------
    std::string ChosenFilePath;
    std::string PngSourcePath;
    std::string ConvertSourcePath;
    std::string ConvertTargetPath;
    std::string ConvertExtension;
    std::string WallpaperFileName;
    std::string ChooserFolderPictures;
    std::string ChooserFolderWallpaper;
    int ConvertedPngPending = 0;  // a converted PNG already lies in pictures/ (Select Pic)

    // ---- text content -----------------------------------------------------------------------
    std::string CurrentTextHtml;  // fragment of the element last converted
    std::string ChosenFontName;   // last name clicked in the font chooser

    // ---- element clipboard record ----------------------------------------------------------
    int16_t CtrlKeyArmed = 0;
    float CopiedWidth = 0, CopiedHeight = 0;
    int16_t CutHotspotIndex = 0;
    int16_t CopiedHotspotIndex = 0;
    int PictureCutPending = 0;
    // Empty until the first picture cut; an empty value gives an empty text in a file name.
    std::optional<int16_t> CutPictureIndex;
    std::string CopiedPictureNameTail;
    std::string ClipboardText;

    // ---- page reader ------------------------------------------------------------------------
    std::string PictureSourceKind;  // "relative" or "internet absolute"
    std::string InternetImageSource;
    std::string DownloadFileName;
    std::string DownloadUrl;
    int CancelDownload = 0;
    int16_t ReadTextIndex = 0;
    int16_t ReadPictureIndex = 0;
    int16_t ReadHotspotIndex = 0;

    // Back to the start values (for tests and a fresh run).
    void reset() { *this = State{}; }
};

// The program's one state object.
State& S();

}  // namespace kelvo
