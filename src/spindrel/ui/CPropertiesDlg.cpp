/*
 * Shows the settings in a dialog: seven check boxes, each tied to one bool member of
 * SpindrelSettings through the kChecks table, plus a folder edit and an editable skill combo. The
 * constructor copies the given settings into the controls and keeps the whole struct. Values
 * starts from that copy and overwrites only what the controls hold, so settings the dialog does
 * not show pass through unchanged. Check finds a box by the member it edits.
 */
#include "spindrel/ui/CPropertiesDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Position in this table is the index into checks_, and the group calls in the constructor pick
// boxes by that index, so reordering entries moves boxes between groups.
constexpr struct {
    bool SpindrelSettings::*field;
    const char* label;
} kChecks[] = {
    {&SpindrelSettings::PairDep, "Automatically Pair Dependencies"},
    {&SpindrelSettings::MeshMask, "Limit Part Mesh Choices to Part Region only"},
    {&SpindrelSettings::ShowGrid, "Show grid in Parts List"},
    {&SpindrelSettings::SaveCompressed, "Save compressed"},
    {&SpindrelSettings::ShowDebug, "Show debug part info"},
    {&SpindrelSettings::TestInSilence, "Test in Silence"},
    {&SpindrelSettings::TestInSoftware, "Software Mode"},
};

}  // namespace

CPropertiesDlg::CPropertiesDlg(const SpindrelSettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings)
{
    setWindowTitle(tr("Spindrel Properties"));
    // The bound 7 matches both the table's entry count and the size of checks_.
    for (int index = 0; index < 7; ++index) {
        checks_[index] = new QCheckBox(tr(kChecks[index].label));
        checks_[index]->setChecked(settings.*kChecks[index].field);
    }
    auto* layout = new QVBoxLayout(this);
    // Builds one titled box holding the listed check boxes and returns its layout, so the test
    // group can take further widgets below its boxes.
    const auto group = [&](const char* title, std::initializer_list<int> members) {
        auto* box = new QGroupBox(tr(title));
        auto* boxLayout = new QVBoxLayout(box);
        for (int member : members)
            boxLayout->addWidget(checks_[member]);
        layout->addWidget(box);
        return boxLayout;
    };
    group("Edit Behaviour", {0, 1});
    // The screen order differs from the table order: "Display" holds boxes 2 and 4 (grid and debug
    // info), and "File" holds box 3.
    group("Display", {2, 4});
    group("File", {3});
    QVBoxLayout* test = group("Test Settings", {5, 6});
    exeDir_ = new QLineEdit(QString::fromStdString(settings.ExeDir));
    skill_ = new QComboBox;
    skill_->setEditable(true);
    for (const char* skill : SpindrelSettings::kSkills)
        skill_->addItem(skill);
    // The match is exact and case-sensitive. A stored skill that is not in the list gives index
    // -1, so the combo shows no entry.
    skill_->setCurrentIndex(skill_->findText(QString::fromStdString(settings.TestSkill), Qt::MatchExactly |
                                                                                            Qt::MatchCaseSensitive));
    // With empty text, Values keeps the stored skill unless the user types or picks one.
    if (skill_->currentIndex() < 0)
        skill_->setEditText(QString());
    test->addWidget(new QLabel(tr("Directory containing qrl.exe and Torvane.exe")));
    test->addWidget(exeDir_);
    test->addWidget(skill_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QCheckBox* CPropertiesDlg::Check(bool SpindrelSettings::*field) const
{
    // Compares member pointers against the table; a member the table lacks gives nullptr.
    for (int index = 0; index < 7; ++index) {
        if (kChecks[index].field == field)
            return checks_[index];
    }
    return nullptr;
}

SpindrelSettings CPropertiesDlg::Values() const
{
    // Starting from the stored copy keeps every field without a control as it was.
    SpindrelSettings values = settings_;
    for (int index = 0; index < 7; ++index)
        values.*kChecks[index].field = checks_[index]->isChecked();
    values.ExeDir = ExeDirAsTyped(exeDir_->text().toStdString());
    const QString skill = skill_->currentText();
    if (!skill.isEmpty())
        values.TestSkill = skill.toStdString();
    return values;
}
