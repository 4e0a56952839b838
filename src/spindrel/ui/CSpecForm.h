#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "foundation/QenStr.h"

class CPartListCtrl;
class CSpecPart;
enum class SpecField;
class CSpindrelDoc;
class Desktop;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabBar;
struct SpindrelSettings;

// Reads the object names of a 3D Studio file; nothing when the file cannot be read.
using MeshNameReader = std::function<std::optional<std::vector<std::string>>(const QenStr& path)>;
// The editor's reader: the object-name walk of the 3D Studio file at path.
std::optional<std::vector<std::string>> ReadObjectNames(const QenStr& path);

// The editor's working surface: the car's fields, a tab per region over the list of that region's parts, and the
// fields of the current part. Every edit goes straight into the document, which the form only points to; each
// control writes back only its own field, and only when the user changes it (filling the controls writes
// nothing). A field shows the whole stored value; typing stops at the field's limit, and the text as typed, its
// cursor and its undo history stay the user's. A text field takes no input the document would refuse: the input
// is not taken and the document's reason is shown. A cost field may stand blank while a new cost is typed, and
// is reported only when the user leaves it for another control, getting back the cost it had before the edit.
// The list highlights the part the fields edit, or nothing when that part is not in the region shown.
// The form emits Edited after every edit so the window can show the modified mark.
class CSpecForm : public QWidget {
    Q_OBJECT
public:
    CSpecForm(CSpindrelDoc& doc, const SpindrelSettings& settings, Desktop& desktop, MeshNameReader meshNames,
              QWidget* parent = nullptr);

    // After every document load (new, open, revert): no current part, fields cleared and disabled, the car
    // fields, lists and tab of the current region shown.
    void ShowDocument();
    void ClearPartFields();
    void EnablePartFields(bool enable);
    void SelectPart(int32_t id);
    void ShowCurrentPart();
    void RefreshPartList();
    // Reads the object names of Directory + Car3dFile (nothing with an empty Directory) and refills the mesh
    // list. Names of a file that cannot be read are not offered: the list then has none.
    void LoadMeshNames();
    // After a save: when the document's folder is no longer the one the 3D file, mesh and sound lists show, they
    // are filled from the new one.
    void FollowFolder();
    void SetGridLines(bool on);
    // Before a save: a cost field left blank is reported and shows the stored cost again. False when one was.
    bool FinishEditing();

    static int PartImage(const CSpecPart& part);

    // Called by the list.
    void MarkCellPressed(int row, int column);
    void RowClicked(int row);
    void RowDropped(int draggedRow, int targetRow);

    int CurrentRegion() const { return currentRegion_; }
    CSpecPart* CurrentPart() const { return currentPart_; }
    // Controls, for the window and for tests.
    CPartListCtrl* PartList() const { return partList_; }
    QTabBar* RegionTabs() const { return regionTabs_; }
    QComboBox* MeshCombo() const { return meshCombo_; }
    QComboBox* SoundCombo() const { return soundCombo_; }
    QComboBox* Car3dCombo() const { return car3dCombo_; }
    QComboBox* MinSkillCombo() const { return minSkillCombo_; }
    QLineEdit* PartNameEdit() const { return partNameEdit_; }
    QLineEdit* MinCostEdit() const { return minCostEdit_; }
    QLineEdit* MaxCostEdit() const { return maxCostEdit_; }
    QLineEdit* CarNameEdit() const { return carNameEdit_; }
    QLineEdit* CarIdEdit() const { return carIdEdit_; }
    QPushButton* NewPartButton() const { return newPartButton_; }
    QPushButton* TrashButton() const { return trashButton_; }
    QRadioButton* RegionRadio(int region) const;
    QRadioButton* SpecialRadio(int special) const;
    QCheckBox* VicCheck() const { return vicCheck_; }
    QCheckBox* AmeaCheck() const { return ameaCheck_; }
    QCheckBox* CustomCheck() const { return customCheck_; }
    QLabel* DebugIdLabel() const { return debugIdLabel_; }
    QLabel* DebugMaskLabel() const { return debugMaskLabel_; }

signals:
    void Edited();

protected:
    // Watches the cost fields' focus: leaving one for another control of the window finishes its edit.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A cost field's stored value and the document's modified flag when the user began to change the field.
    struct CostBeforeEdit {
        QenStr value;
        bool modified = false;
    };

    void BuildLayout();
    void Connect();
    // Gives the edit of a text field its validator, which asks the document whether it takes what is typed, and
    // shows the document's reason for input the edit refuses.
    void LimitTo(QLineEdit* edit, SpecField field);
    // Shows a stored value in the edit of its field, with the field's limit, or the value's length when longer.
    void ShowText(QLineEdit* edit, SpecField field, const QenStr& value);
    // Whether the edit's text as typed goes to the document; when not, the edit shows stored again.
    bool TakesEdit(QLineEdit* edit, SpecField field, const QenStr& stored);
    // The 3D file, mesh and sound lists, from the document's folder.
    void FillFolderLists();
    void FillMeshCombo();
    void FillCarFileCombo();
    void FillSoundCombo();
    void SetRegionRadio(int32_t region);
    void SetSpecialRadio(int32_t special);
    void PartTextEdited(QLineEdit* edit, int field);
    // Leaving a cost field: a blank one gets back the cost from before the edit, shows it and is reported. False
    // when it was blank.
    bool FinishCostEdit(QLineEdit* edit, int field);
    std::optional<CostBeforeEdit>& CostBefore(QLineEdit* edit);
    void SetRegion(int32_t region);
    void SetSpecial(int32_t special);
    void SetFlag(bool CSpecPart::*flag, bool on);
    void MarkEdited();

    CSpindrelDoc& doc_;
    const SpindrelSettings& settings_;
    Desktop& desktop_;
    MeshNameReader readMeshNames_;
    // The object names of this document's 3D file; empty until it has been read.
    std::vector<std::string> meshNames_;
    // The folder whose files the 3D file, mesh and sound lists show.
    QenStr listedFolder_;

    int currentRegion_ = 1;
    CSpecPart* currentPart_ = nullptr;
    // True while the form fills its controls: their change notifications are not edits.
    bool filling_ = false;
    // Set from the first keystroke of an edit of the cost field until the user leaves it.
    std::optional<CostBeforeEdit> minCostBefore_;
    std::optional<CostBeforeEdit> maxCostBefore_;

    QLineEdit* carNameEdit_ = nullptr;
    QLineEdit* carIdEdit_ = nullptr;
    QComboBox* minSkillCombo_ = nullptr;
    QComboBox* car3dCombo_ = nullptr;
    QTabBar* regionTabs_ = nullptr;
    CPartListCtrl* partList_ = nullptr;
    QPushButton* trashButton_ = nullptr;
    QPushButton* newPartButton_ = nullptr;
    QLineEdit* partNameEdit_ = nullptr;
    QComboBox* meshCombo_ = nullptr;
    QComboBox* soundCombo_ = nullptr;
    QCheckBox* customCheck_ = nullptr;
    QRadioButton* regionRadios_[3] = {};
    QButtonGroup* regionGroup_ = nullptr;
    QLineEdit* minCostEdit_ = nullptr;
    QLineEdit* maxCostEdit_ = nullptr;
    QCheckBox* vicCheck_ = nullptr;
    QCheckBox* ameaCheck_ = nullptr;
    QLabel* debugIdLabel_ = nullptr;
    QLabel* debugMaskLabel_ = nullptr;
    QRadioButton* specialRadios_[4] = {};
    QButtonGroup* specialGroup_ = nullptr;
    QPushButton* clearSpecialButton_ = nullptr;
};
