/*
 * Shows a CSpindrelDoc for editing: vehicle fields, the parts of one region in a CPartListCtrl,
 * and the fields of the current part. Widget signals call the document's setters; when a setter
 * refuses, the widget goes back to the stored value, and each handled change emits Edited.
 * filling_ marks updates made by the code itself, so handlers and rejection reports skip them.
 * currentPart_ points into the document, is null while no part is shown, and its state enables or
 * disables the part fields. The combo lists of .3ds files, .wav files and mesh names come from
 * doc_.Directory.
 */
#include "spindrel/ui/CSpecForm.h"

#include <algorithm>
#include <string_view>
#include <tuple>
#include <utility>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QVBoxLayout>

#include "platform/FileSearch.h"
#include "spindrel/model/CSpecFile.h"
#include "spindrel/model/CSpindrelDoc.h"
#include "spindrel/model/SpindrelSettings.h"
#include "spindrel/ui/CPartListCtrl.h"
#include "spindrel/ui/Desktop.h"
#include "spindrel/ui/PartIcons.h"
#include "spindrel/ui/SpecText.h"
#include "spindrel/ui/SpecTextValidator.h"

namespace {

// Region radios in the order of the region values: Body 0, Engine 1, RGear 2.
constexpr const char* kRegionWords[] = {"Body", "Engine", "RGear"};
// Index is special minus 1: the radios get the ids 1 to 4, which are the special values.
constexpr const char* kSpecialWords[] = {"Block", "Starter", "Spinner", "Accessory"};
// Index is the CarMinSkill value; ShowDocument shows nothing for a value outside 0 to 4.
constexpr const char* kMinSkills[] = {"Reggie", "Novice", "Handy", "Expert", "God"};
// The mark of each region's mesh names: '$' Body, '#' Engine, '^' RGear.
constexpr char kRegionMarks[] = {'$', '#', '^'};

// Selects the entry equal to text (ignoring case), else the first that begins with it; nothing when none does.
// An empty text selects the first entry when emptyTakesFirst, else nothing.
void SelectMatch(QComboBox* combo, const QString& text, bool emptyTakesFirst)
{
    // -1 reaches setCurrentIndex and clears the selection when nothing matches or the text is
    // empty and not wanted.
    int found = -1;
    if (!text.isEmpty() || emptyTakesFirst) {
        // MatchFixedString is an exact match that ignores case. Example: entries "Body1" and
        // "Body2" with text "body2" give 1; text "Bo" has no exact match, and the starts-with
        // search gives 0. An empty text matches no non-empty entry exactly, but every entry starts
        // with it, so it takes the first.
        found = combo->findText(text, Qt::MatchFixedString);
        if (found < 0)
            found = combo->findText(text, Qt::MatchStartsWith);
    }
    combo->setCurrentIndex(found);
}

// An exclusive group does not let its checked button be unchecked, so exclusivity is lifted while
// all buttons are cleared, then restored.
void Uncheck(QButtonGroup* group)
{
    group->setExclusive(false);
    for (QAbstractButton* button : group->buttons())
        button->setChecked(false);
    group->setExclusive(true);
}

// Replaces the combo's entries with the names FindFiles returns for the pattern, in the order it
// returns them.
void FillWithFiles(QComboBox* combo, const QenStr& pattern)
{
    combo->clear();
    for (const std::string& name : FindFiles(pattern.c_str()))
        combo->addItem(FromSpec(name.c_str()));
}

}  // namespace

void CSpecForm::LimitTo(QLineEdit* edit, SpecField field)
{
    // Car fields are checked against the document with no part; every other field is checked
    // against the current part.
    const bool carField = field == SpecField::CarName || field == SpecField::CarID;
    auto* validator = new SpecTextValidator(
        field,
        [this, field, carField](const QenStr& value) {
            // A part's field takes nothing while no part is shown (it is disabled then).
            if (!carField && currentPart_ == nullptr)
                return std::string();
            return doc_.TextRefusal(carField ? nullptr : currentPart_, field, value);
        },
        edit);
    // The edit is the validator's parent, so the validator lives as long as the edit.
    edit->setValidator(validator);
    // The edit has refused what was typed or pasted, and still holds it: the reason is the document's. Showing a
    // value is not typing.
    connect(edit, &QLineEdit::inputRejected, this, [this, edit, validator] {
        if (filling_)
            return;
        if (const std::string reason = validator->Refusal(edit->text()); !reason.empty())
            doc_.Report(reason.c_str());
    });
}

void CSpecForm::ShowText(QLineEdit* edit, SpecField field, const QenStr& value)
{
    // std::exchange saves the previous flag, so a call made while the form is already filling
    // leaves filling_ set for the caller.
    const bool wasFilling = std::exchange(filling_, true);
    // Set before the text, which it would otherwise cut, and never while the user types: it sets the text again,
    // which would move the cursor to the end and clear the undo history. A longer value from a file shows whole
    // and can be shortened, but typing does not take it past its own length.
    edit->setMaxLength(std::max(CSpecFile::MaxLength(field), value.Length()));
    edit->setText(FromSpec(value));
    filling_ = wasFilling;
}

bool CSpecForm::TakesEdit(QLineEdit* edit, SpecField field, const QenStr& stored)
{
    // The edit refuses what the document would, unless the value it showed was one the document refuses (read
    // from a file): then it lets every edit through, which shows the stored value again (the edit has told why).
    if (edit->hasAcceptableInput())
        return true;
    ShowText(edit, field, stored);
    return false;
}

CSpecForm::CSpecForm(CSpindrelDoc& doc, const SpindrelSettings& settings, Desktop& desktop,
                     MeshNameReader meshNames, QWidget* parent)
    : QWidget(parent), doc_(doc), settings_(settings), desktop_(desktop), readMeshNames_(std::move(meshNames))
{
    // The widgets must exist before anything below uses them. Tabs are added before Connect, so
    // the tab bar's first currentChanged reaches no handler.
    BuildLayout();
    partList_->SetForm(this);
    for (int region = 0; region < 3; ++region)
        regionTabs_->addTab(kRegionWords[region]);
    regionTabs_->setTabIcon(0, PartIcons::Icon(PartIcons::kBody));
    regionTabs_->setTabIcon(1, PartIcons::Icon(PartIcons::kEngine));
    regionTabs_->setTabIcon(2, PartIcons::Icon(PartIcons::kRGear));
    for (const char* skill : kMinSkills)
        minSkillCombo_->addItem(skill);
    Connect();
    // With no folder yet, this only empties the .3ds list.
    FillCarFileCombo();
    // No part is shown at start, so the part fields start disabled.
    EnablePartFields(false);
    SetGridLines(settings_.ShowGrid);
}

void CSpecForm::BuildLayout()
{
    auto* columns = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);

    auto* vehicle = new QGroupBox(tr("Vehicle"));
    auto* vehicleForm = new QFormLayout(vehicle);
    carNameEdit_ = new QLineEdit;
    LimitTo(carNameEdit_, SpecField::CarName);
    carIdEdit_ = new QLineEdit;
    LimitTo(carIdEdit_, SpecField::CarID);
    minSkillCombo_ = new QComboBox;
    car3dCombo_ = new QComboBox;
    vehicleForm->addRow(tr("Name"), carNameEdit_);
    vehicleForm->addRow(tr("ID"), carIdEdit_);
    vehicleForm->addRow(tr("MinSkill"), minSkillCombo_);
    vehicleForm->addRow(tr("3DS File"), car3dCombo_);
    left->addWidget(vehicle);

    auto* parts = new QGroupBox(tr("Parts"));
    auto* partsLayout = new QVBoxLayout(parts);
    regionTabs_ = new QTabBar;
    regionTabs_->setExpanding(false);
    partList_ = new CPartListCtrl;
    partList_->setFixedSize(290, 330);
    partsLayout->addWidget(regionTabs_);
    partsLayout->addWidget(partList_);
    auto* partButtons = new QHBoxLayout;
    trashButton_ = new QPushButton(tr("Trash Part"));
    newPartButton_ = new QPushButton(tr("New Part"));
    partButtons->addWidget(trashButton_);
    partButtons->addStretch();
    partButtons->addWidget(newPartButton_);
    partsLayout->addLayout(partButtons);
    left->addWidget(parts);

    auto* fields = new QFormLayout;
    partNameEdit_ = new QLineEdit;
    LimitTo(partNameEdit_, SpecField::Name);
    meshCombo_ = new QComboBox;
    soundCombo_ = new QComboBox;
    customCheck_ = new QCheckBox(tr("Custom"));
    fields->addRow(tr("Name"), partNameEdit_);
    fields->addRow(tr("Mesh"), meshCombo_);
    fields->addRow(tr("Ignition Sound"), soundCombo_);
    fields->addRow(QString(), customCheck_);
    right->addLayout(fields);

    auto* regionBox = new QGroupBox(tr("Region"));
    auto* regionLayout = new QHBoxLayout(regionBox);
    regionGroup_ = new QButtonGroup(this);
    // The radios appear as Engine, Body, RGear, but each one's id is its region value, so
    // idClicked passes the region itself.
    for (int region : {1, 0, 2}) {
        regionRadios_[region] = new QRadioButton(kRegionWords[region]);
        regionGroup_->addButton(regionRadios_[region], region);
        regionLayout->addWidget(regionRadios_[region]);
    }
    right->addWidget(regionBox);

    auto* costBox = new QGroupBox(tr("Cost"));
    auto* costLayout = new QFormLayout(costBox);
    minCostEdit_ = new QLineEdit;
    LimitTo(minCostEdit_, SpecField::MinCost);
    maxCostEdit_ = new QLineEdit;
    LimitTo(maxCostEdit_, SpecField::MaxCost);
    costLayout->addRow(tr("Min:"), minCostEdit_);
    costLayout->addRow(tr("Max:"), maxCostEdit_);
    right->addWidget(costBox);

    auto* miscBox = new QGroupBox(tr("Misc"));
    auto* miscLayout = new QVBoxLayout(miscBox);
    auto* checks = new QHBoxLayout;
    vicCheck_ = new QCheckBox(tr("VIC"));
    ameaCheck_ = new QCheckBox(tr("AMEA"));
    checks->addWidget(vicCheck_);
    checks->addWidget(ameaCheck_);
    checks->addStretch();
    miscLayout->addLayout(checks);
    debugIdLabel_ = new QLabel;
    debugMaskLabel_ = new QLabel;
    miscLayout->addWidget(debugIdLabel_);
    miscLayout->addWidget(debugMaskLabel_);
    right->addWidget(miscBox);

    auto* specialBox = new QGroupBox(tr("Special"));
    auto* specialLayout = new QGridLayout(specialBox);
    specialGroup_ = new QButtonGroup(this);
    // Ids 1 to 4 are the special values. The radios fill a 2 by 2 grid, and Clear sits in row 2,
    // column 1.
    for (int special = 1; special <= 4; ++special) {
        specialRadios_[special - 1] = new QRadioButton(kSpecialWords[special - 1]);
        specialGroup_->addButton(specialRadios_[special - 1], special);
        specialLayout->addWidget(specialRadios_[special - 1], (special - 1) / 2, (special - 1) % 2);
    }
    clearSpecialButton_ = new QPushButton(tr("Clear"));
    specialLayout->addWidget(clearSpecialButton_, 2, 1);
    right->addWidget(specialBox);
    right->addStretch();
}

void CSpecForm::Connect()
{
    connect(newPartButton_, &QPushButton::clicked, this, [this] {
        // A negative index means no part was made; the list is refreshed either way.
        const int index = doc_.NewPart(currentRegion_);
        RefreshPartList();
        if (index >= 0)
            partList_->ScrollToRow(partList_->RowOfId(doc_.Parts[static_cast<unsigned>(index)]->Id));
        MarkEdited();
    });
    connect(trashButton_, &QPushButton::clicked, this, [this] {
        if (currentPart_ == nullptr)
            return;
        const QString text = QStringLiteral("Are you sure you want to completely delete this part (") +
                             FromSpec(currentPart_->Name) + QStringLiteral(") ?");
        if (!desktop_.AskYesNo(this, QStringLiteral("Delete Part Confirmation"), text))
            return;
        // ClearPartFields must run before the refresh: it nulls currentPart_, which still points
        // at the deleted part and which RefreshPartList reads for the marks.
        doc_.DeletePart(currentPart_->Id);
        ClearPartFields();
        RefreshPartList();
        MarkEdited();
    });
    connect(partNameEdit_, &QLineEdit::textEdited, this, [this] {
        PartTextEdited(partNameEdit_, static_cast<int>(SpecField::Name));
        // The refresh carries the new name into the part's row.
        RefreshPartList();
    });
    for (const auto& [edit, field] : {std::pair(minCostEdit_, SpecField::MinCost),
                                      std::pair(maxCostEdit_, SpecField::MaxCost)}) {
        // A cost emptied on the way to a new one is held by the field alone; the stored cost stays.
        connect(edit, &QLineEdit::textEdited, this, [this, edit, field](const QString& text) {
            if (currentPart_ == nullptr)
                return;
            // Only the first keystroke of an edit records the stored cost and the modified flag;
            // later keystrokes keep that record.
            std::optional<CostBeforeEdit>& before = CostBefore(edit);
            if (!before)
                before = CostBeforeEdit{*currentPart_->Text(field), doc_.IsModified()};
            // Blank text never reaches the document, so the stored cost holds its last non-blank
            // value until the edit finishes.
            if (!SpecTextValidator::IsBlank(text))
                PartTextEdited(edit, static_cast<int>(field));
        });
        connect(edit, &QLineEdit::returnPressed, this,
                [this, edit, field] { FinishCostEdit(edit, static_cast<int>(field)); });
        // Leaving the field for another control finishes the edit; leaving the window (for another program, a
        // message box or a menu's popup) does not: the field keeps its state until the user is back.
        edit->installEventFilter(this);
    }
    // The ids are the region values, and SetRegion reverts the radios when the document refuses.
    connect(regionGroup_, &QButtonGroup::idClicked, this, [this](int region) { SetRegion(region); });
    connect(specialGroup_, &QButtonGroup::idClicked, this, [this](int special) { SetSpecial(special); });
    connect(clearSpecialButton_, &QPushButton::clicked, this, [this] {
        // SetSpecial does nothing without a part, but the radios are cleared regardless.
        Uncheck(specialGroup_);
        SetSpecial(CSpecPart::kNoSpecial);
    });
    connect(customCheck_, &QCheckBox::clicked, this, [this](bool on) {
        if (currentPart_ == nullptr)
            return;
        // On a refusal, the box shows the part's value again; Edited is emitted either way.
        if (!doc_.SetCustom(*currentPart_, on))
            customCheck_->setChecked(currentPart_->Custom);
        MarkEdited();
    });
    connect(vicCheck_, &QCheckBox::clicked, this, [this](bool on) { SetFlag(&CSpecPart::VIC, on); });
    connect(ameaCheck_, &QCheckBox::clicked, this, [this](bool on) { SetFlag(&CSpecPart::AMEA, on); });
    // activated fires only on the user's choice, so filling the combo in code does not come here.
    connect(meshCombo_, &QComboBox::activated, this, [this] {
        if (currentPart_ == nullptr)
            return;
        // A refused name puts the selection back on the part's stored mesh.
        if (!doc_.SetPartText(*currentPart_, SpecField::MeshName, ToSpec(meshCombo_->currentText())))
            SelectMatch(meshCombo_, FromSpec(currentPart_->MeshName), false);
        MarkEdited();
    });
    connect(soundCombo_, &QComboBox::activated, this, [this] {
        if (currentPart_ == nullptr)
            return;
        if (!doc_.SetPartText(*currentPart_, SpecField::IgSound, ToSpec(soundCombo_->currentText())))
            SelectMatch(soundCombo_, FromSpec(currentPart_->IgSound), false);
        // A new sound can add or remove the row's sound mark.
        RefreshPartList();
        MarkEdited();
    });
    for (const auto& [edit, field, stored] : {std::tuple(carNameEdit_, SpecField::CarName, &doc_.CarName),
                                              std::tuple(carIdEdit_, SpecField::CarID, &doc_.CarID)}) {
        connect(edit, &QLineEdit::textEdited, this, [this, edit, field, stored](const QString& text) {
            // A refused edit shows the stored car text again instead of storing it.
            if (TakesEdit(edit, field, *stored))
                doc_.SetCarText(field, ToSpec(text));
            MarkEdited();
        });
    }
    connect(car3dCombo_, &QComboBox::activated, this, [this] {
        if (!doc_.SetCarText(SpecField::Car3dFile, ToSpec(car3dCombo_->currentText())))
            SelectMatch(car3dCombo_, FromSpec(doc_.Car3dFile), false);
        // A new .3ds file means new mesh names, so the mesh list is read again.
        LoadMeshNames();
        MarkEdited();
    });
    connect(minSkillCombo_, &QComboBox::activated, this, [this](int index) {
        // The index is the skill value; the modified flag is set only on a real change.
        if (doc_.CarMinSkill != index) {
            doc_.CarMinSkill = index;
            doc_.SetModifiedFlag();
        }
        MarkEdited();
    });
    connect(regionTabs_, &QTabBar::currentChanged, this, [this](int tab) {
        // The code sets the tab while filling, which must not change the region; -1 comes when the
        // bar has no tab.
        if (filling_ || tab < 0)
            return;
        // Tabs were added in region order, so the tab index is the region value.
        currentRegion_ = tab;
        RefreshPartList();
    });
}

QRadioButton* CSpecForm::RegionRadio(int region) const
{
    // Out-of-range regions give nullptr, so SetRegionRadio leaves every radio unchecked.
    return region >= 0 && region < 3 ? regionRadios_[region] : nullptr;
}

QRadioButton* CSpecForm::SpecialRadio(int special) const
{
    return special >= 1 && special <= 4 ? specialRadios_[special - 1] : nullptr;
}

void CSpecForm::MarkEdited()
{
    emit Edited();
}

void CSpecForm::PartTextEdited(QLineEdit* edit, int field)
{
    if (currentPart_ == nullptr)
        return;
    const SpecField specField = static_cast<SpecField>(field);
    if (TakesEdit(edit, specField, *currentPart_->Text(specField)))
        doc_.SetPartText(*currentPart_, specField, ToSpec(edit->text()));
    MarkEdited();
}

std::optional<CSpecForm::CostBeforeEdit>& CSpecForm::CostBefore(QLineEdit* edit)
{
    // Any edit other than the min field maps to the max record.
    return edit == minCostEdit_ ? minCostBefore_ : maxCostBefore_;
}

bool CSpecForm::eventFilter(QObject* watched, QEvent* event)
{
    // Only focus loss from the two cost fields is handled here.
    if (event->type() == QEvent::FocusOut && (watched == minCostEdit_ || watched == maxCostEdit_)) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // The window losing the focus, a menu's popup and the menu bar (reached by the mouse or by Alt and a
        // letter) leave the field as it is.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            reason != Qt::MenuBarFocusReason) {
            QLineEdit* edit = static_cast<QLineEdit*>(watched);
            FinishCostEdit(edit, static_cast<int>(edit == minCostEdit_ ? SpecField::MinCost : SpecField::MaxCost));
        }
    }
    // The event is never consumed, so the edit still handles its own focus loss.
    return QWidget::eventFilter(watched, event);
}

bool CSpecForm::FinishCostEdit(QLineEdit* edit, int field)
{
    // Each finish clears the record, so the next edit starts a fresh one.
    const std::optional<CostBeforeEdit> before = std::exchange(CostBefore(edit), std::nullopt);
    // Nothing to undo while no part is shown or the field holds a non-blank cost; that counts as
    // success.
    if (currentPart_ == nullptr || !SpecTextValidator::IsBlank(edit->text()))
        return true;
    const SpecField specField = static_cast<SpecField>(field);
    // The cost from before the edit comes back, and the field shows it, before the message says why: a message
    // box that takes the focus then finds nothing left to report.
    if (before) {
        *currentPart_->Text(specField) = before->value;
        // Example: the cost "100" typed to "1005" stores 1005 and sets the modified flag. Deleting
        // all of it and leaving restores "100" and the flag as it was before the edit.
        doc_.SetModifiedFlag(before->modified);
    }
    ShowText(edit, specField, *currentPart_->Text(specField));
    MarkEdited();
    // The message is the file format's refusal of an empty value.
    doc_.Report(CSpecFile::Refusal(specField, QenStr()).c_str());
    return false;
}

bool CSpecForm::FinishEditing()
{
    // The && stops at the first refusal: when the min cost is refused, the max field is not
    // finished and keeps its record.
    return FinishCostEdit(minCostEdit_, static_cast<int>(SpecField::MinCost)) &&
           FinishCostEdit(maxCostEdit_, static_cast<int>(SpecField::MaxCost));
}

void CSpecForm::SetRegion(int32_t region)
{
    if (currentPart_ == nullptr)
        return;
    if (!doc_.SetRegion(*currentPart_, region))
        SetRegionRadio(currentPart_->Region);
    RefreshPartList();
    MarkEdited();
}

void CSpecForm::SetSpecial(int32_t special)
{
    if (currentPart_ == nullptr)
        return;
    if (currentPart_->Special != special) {
        currentPart_->Special = special;
        doc_.SetModifiedFlag();
    }
    RefreshPartList();
    MarkEdited();
}

void CSpecForm::SetFlag(bool CSpecPart::*flag, bool on)
{
    if (currentPart_ == nullptr)
        return;
    if (currentPart_->*flag != on) {
        currentPart_->*flag = on;
        doc_.SetModifiedFlag();
    }
    MarkEdited();
}

void CSpecForm::ShowDocument()
{
    // Plain assignment, not an exchange: filling_ is cleared at the end even if the caller had set
    // it.
    filling_ = true;
    ShowText(carNameEdit_, SpecField::CarName, doc_.CarName);
    ShowText(carIdEdit_, SpecField::CarID, doc_.CarID);
    // Set while filling, so the tab handler ignores it and currentRegion_ stays as it is.
    regionTabs_->setCurrentIndex(currentRegion_);
    RefreshPartList();
    // RefreshPartList selects the current part's row; it is cleared here, and the current item
    // with it.
    partList_->clearSelection();
    partList_->setCurrentItem(nullptr);
    // A skill outside 0 to 4 shows no entry.
    minSkillCombo_->setCurrentIndex(doc_.CarMinSkill >= 0 && doc_.CarMinSkill < 5 ? doc_.CarMinSkill : -1);
    FillFolderLists();
    filling_ = false;
}

void CSpecForm::FollowFolder()
{
    // Compared as text: the same folder keeps its lists, and so keeps the selections made in them.
    if (std::string_view(listedFolder_.c_str()) == doc_.Directory.c_str())
        return;
    const bool wasFilling = std::exchange(filling_, true);
    FillFolderLists();
    if (currentPart_ != nullptr)
        SelectMatch(soundCombo_, FromSpec(currentPart_->IgSound), false);
    filling_ = wasFilling;
}

void CSpecForm::FillFolderLists()
{
    // Recorded so FollowFolder can tell whether the folder has changed.
    listedFolder_ = doc_.Directory;
    FillCarFileCombo();
    LoadMeshNames();
    FillSoundCombo();
}

void CSpecForm::ClearPartFields()
{
    filling_ = true;
    // Nulled first, so the validators and any refresh see no part while the fields are cleared.
    currentPart_ = nullptr;
    minCostBefore_.reset();
    maxCostBefore_.reset();
    partNameEdit_->clear();
    minCostEdit_->clear();
    maxCostEdit_->clear();
    meshCombo_->clear();
    // The sound list depends only on the folder and is kept; the mesh list depends on the part's
    // region and is emptied.
    soundCombo_->setCurrentIndex(-1);
    customCheck_->setChecked(false);
    vicCheck_->setChecked(false);
    ameaCheck_->setChecked(false);
    Uncheck(regionGroup_);
    Uncheck(specialGroup_);
    debugIdLabel_->clear();
    debugMaskLabel_->clear();
    EnablePartFields(false);
    partList_->clearSelection();
    filling_ = false;
}

void CSpecForm::EnablePartFields(bool enable)
{
    // These are the part fields only; the car fields, part list and part buttons keep their state.
    QWidget* const fields[] = {meshCombo_, regionRadios_[0], regionRadios_[1], regionRadios_[2], minCostEdit_,
                               maxCostEdit_, partNameEdit_, customCheck_, vicCheck_, ameaCheck_,
                               clearSpecialButton_, specialRadios_[0], specialRadios_[1], specialRadios_[2],
                               specialRadios_[3], soundCombo_};
    for (QWidget* field : fields)
        field->setEnabled(enable);
}

void CSpecForm::SelectPart(int32_t id)
{
    // FindPart can give null; then ShowCurrentPart returns at once, and the fields are disabled
    // with whatever they last showed.
    currentPart_ = doc_.FindPart(id);
    ShowCurrentPart();
    EnablePartFields(currentPart_ != nullptr);
}

void CSpecForm::ShowCurrentPart()
{
    if (currentPart_ == nullptr)
        return;
    filling_ = true;
    CSpecPart& part = *currentPart_;
    // Pending cost records belong to the part shown before and are dropped.
    minCostBefore_.reset();
    maxCostBefore_.reset();
    ShowText(partNameEdit_, SpecField::Name, part.Name);
    ShowText(minCostEdit_, SpecField::MinCost, part.MinCost);
    ShowText(maxCostEdit_, SpecField::MaxCost, part.MaxCost);
    SetRegionRadio(part.Region);
    SetSpecialRadio(part.Special);
    vicCheck_->setChecked(part.VIC);
    ameaCheck_->setChecked(part.AMEA);
    customCheck_->setChecked(part.Custom);
    if (settings_.ShowDebug) {
        // "%.4i" pads the id with zeros to four digits (7 shows "0007"); "%4i" pads the mask with
        // spaces to width 4.
        debugIdLabel_->setText(FromSpec(QenStr().Format("PartID: %.4i", static_cast<int>(part.Id))));
        debugMaskLabel_->setText(
            FromSpec(QenStr().Format("MutExc: %4i", static_cast<int>(part.MutualExcMask))));
    } else {
        debugIdLabel_->clear();
        debugMaskLabel_->clear();
    }
    // The marks depend on the current part, so the list is rebuilt for it.
    RefreshPartList();
    // Restores the tab of currentRegion_, not the tab of the part's own region.
    regionTabs_->setCurrentIndex(currentRegion_);
    SelectMatch(soundCombo_, FromSpec(part.IgSound), false);
    // The list is filled with emptyTakesFirst, so a part with no mesh selects the first name
    // offered.
    FillMeshCombo();
    // The list's choice becomes the part's mesh: an empty or partial name takes the first name it matches.
    if (meshCombo_->currentIndex() >= 0) {
        const QenStr picked = ToSpec(meshCombo_->currentText());
        if (std::string_view(picked.c_str()) != part.MeshName.c_str()) {
            // Called while filling, so Edited is emitted here directly; the document may refuse,
            // and the part keeps its name then.
            doc_.SetPartText(part, SpecField::MeshName, picked);
            emit Edited();
        }
    }
    filling_ = false;
}

void CSpecForm::RefreshPartList()
{
    // Counts first, so SetRows sizes the list once; the second pass writes the rows in document
    // order.
    int rows = 0;
    for (unsigned index = 0; index < doc_.Parts.Count(); ++index) {
        const CSpecPart* part = doc_.Parts[index];
        // Null entries in Parts are skipped in both passes.
        if (part != nullptr && part->Region == currentRegion_)
            ++rows;
    }
    partList_->SetRows(rows);
    int row = 0;
    for (unsigned index = 0; index < doc_.Parts.Count(); ++index) {
        const CSpecPart* part = doc_.Parts[index];
        if (part == nullptr || part->Region != currentRegion_)
            continue;
        CPartListCtrl::Marks marks = {-1, -1, -1, -1};
        if (currentPart_ != nullptr) {
            // Both dependencies show when both are there, so every click on a dependency cell shows.
            if (currentPart_->HasAttachDep(part->Id))
                marks[0] = PartIcons::kAttachMark;
            if (currentPart_->HasRemoveDep(part->Id))
                marks[1] = PartIcons::kRemoveMark;
            // Parts share a set when their masks have a common bit: 0b0110 & 0b0100 is nonzero.
            // The current part marks its own row too whenever its mask is nonzero.
            if ((currentPart_->MutualExcMask & part->MutualExcMask) != 0)
                marks[2] = PartIcons::kSetMark;
        }
        // The sound mark does not depend on the current part: each row not set to "None" shows it.
        if (std::string_view(part->IgSound.c_str()) != "None")
            marks[3] = PartIcons::kSoundMark;
        partList_->SetRow(row++, part->Name.c_str(), PartImage(*part), part->Id, marks);
    }
    // The highlighted row is the part the fields edit, so that Trash and the fields act on the part in sight;
    // none when that part is not in the region shown, and Trash then deletes nothing.
    const int shown = currentPart_ == nullptr ? -1 : partList_->RowOfId(currentPart_->Id);
    // -1 selects no row.
    partList_->SelectOnly(shown);
    trashButton_->setEnabled(shown >= 0);
}

void CSpecForm::LoadMeshNames()
{
    meshNames_.clear();
    // Needs both a folder and a reader; a reader giving no names leaves the list empty.
    if (!doc_.Directory.IsEmpty() && readMeshNames_) {
        if (std::optional<std::vector<std::string>> names = readMeshNames_(doc_.Directory + doc_.Car3dFile))
            meshNames_ = std::move(*names);
    }
    FillMeshCombo();
}

void CSpecForm::FillMeshCombo()
{
    const bool wasFilling = filling_;
    filling_ = true;
    meshCombo_->clear();
    if (currentPart_ != nullptr) {
        const int32_t region = currentPart_->Region;
        for (const std::string& name : meshNames_) {
            // Only names that begin with one of the three region marks are offered.
            if (name.empty() || (name[0] != '#' && name[0] != '$' && name[0] != '^'))
                continue;
            // With MeshMask on, only the part's own region mark passes: an Engine part (region 1)
            // gets the '#' names. A region outside 0 to 2 gets none.
            if (settings_.MeshMask && !(region >= 0 && region < 3 && name[0] == kRegionMarks[region]))
                continue;
            // Names the .spec text cannot carry (a blank, a double quote) are not offered.
            if (!CSpecFile::Refusal(SpecField::MeshName, name.c_str()).empty())
                continue;
            meshCombo_->addItem(FromSpec(name.c_str()));
        }
        SelectMatch(meshCombo_, FromSpec(currentPart_->MeshName), true);
    }
    filling_ = wasFilling;
}

void CSpecForm::FillCarFileCombo()
{
    // Without a folder, the list is emptied and no file pattern is built.
    if (doc_.Directory.IsEmpty()) {
        car3dCombo_->clear();
        return;
    }
    FillWithFiles(car3dCombo_, doc_.Directory + "*.3ds");
    SelectMatch(car3dCombo_, FromSpec(doc_.Car3dFile), false);
}

void CSpecForm::FillSoundCombo()
{
    if (doc_.Directory.IsEmpty())
        return;
    FillWithFiles(soundCombo_, doc_.Directory + "*.wav");
    // "None" and "Default" come before the .wav files, at indexes 0 and 1; no entry is selected
    // afterwards.
    soundCombo_->insertItem(0, QStringLiteral("None"));
    soundCombo_->insertItem(1, QStringLiteral("Default"));
    soundCombo_->setCurrentIndex(-1);
}

void CSpecForm::SetGridLines(bool on)
{
    partList_->SetGridLines(on);
}

void CSpecForm::SetRegionRadio(int32_t region)
{
    Uncheck(regionGroup_);
    if (QRadioButton* radio = RegionRadio(region))
        radio->setChecked(true);
}

void CSpecForm::SetSpecialRadio(int32_t special)
{
    Uncheck(specialGroup_);
    if (QRadioButton* radio = SpecialRadio(special))
        radio->setChecked(true);
}

int CSpecForm::PartImage(const CSpecPart& part)
{
    // A special from kBlock to kAccessory is returned as the image index itself; other parts get
    // the image of their region.
    if (part.Special >= CSpecPart::kBlock && part.Special <= CSpecPart::kAccessory)
        return part.Special;
    switch (part.Region) {
    case CSpecPart::kEngine:
        return PartIcons::kEngine;
    case CSpecPart::kBody:
        return PartIcons::kBody;
    case CSpecPart::kRGear:
        return PartIcons::kRGear;
    default:
        return PartIcons::kUnknownRegion;
    }
}

// Each press toggles one relation of the current part with the row's part: column 1 attach, 2
// remove, 3 shared set. Any other column returns with no refresh and no Edited.
void CSpecForm::MarkCellPressed(int row, int column)
{
    if (currentPart_ == nullptr)
        return;
    const int32_t id = partList_->RowId(row);
    CSpecPart& part = *currentPart_;
    // The cell's image decides the direction: an image (index 0 or above) means the relation
    // exists and is removed.
    const bool marked = partList_->Mark(row, column) >= 0;
    switch (column) {
    case 1:
        marked ? doc_.RemoveAttachDep(part, id) : doc_.AddAttachDep(part, id);
        break;
    case 2:
        marked ? doc_.RemoveRemoveDep(part, id) : doc_.AddRemoveDep(part, id);
        break;
    case 3:
        marked ? doc_.RemoveMutualExclusion(part, id) : doc_.AddMutualExclusion(part, id);
        break;
    default:
        return;
    }
    RefreshPartList();
    MarkEdited();
}

void CSpecForm::RowClicked(int row)
{
    const int32_t id = partList_->RowId(row);
    // A negative id (no such row) selects nothing.
    if (id >= 0)
        SelectPart(id);
}

void CSpecForm::RowDropped(int draggedRow, int targetRow)
{
    // The ids are read before the move, since the refresh after it changes which part each row
    // holds.
    const int32_t moved = partList_->RowId(draggedRow);
    const int32_t target = partList_->RowId(targetRow);
    doc_.MovePart(moved, target);
    RefreshPartList();
    // The part now at the target row becomes current, whether or not it is the moved one.
    partList_->selectRow(targetRow);
    currentPart_ = doc_.FindPart(partList_->RowId(targetRow));
    EnablePartFields(currentPart_ != nullptr);
    // ShowCurrentPart refreshes the list again, so the marks follow the new current part.
    ShowCurrentPart();
    MarkEdited();
}
