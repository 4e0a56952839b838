#pragma once

#include <QDialog>

#include "spindrel/model/SpindrelSettings.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

// "Spindrel Properties": the settings as check boxes, the program folder and the test skill. The dialog only
// shows and takes values; the window stores them on OK.
class CPropertiesDlg : public QDialog {
    Q_OBJECT
public:
    CPropertiesDlg(const SpindrelSettings& settings, QWidget* parent = nullptr);

    // The settings as the controls give them: ExeDir gets its final '\', an empty skill keeps the old one.
    SpindrelSettings Values() const;

    QCheckBox* Check(bool SpindrelSettings::*field) const;
    QLineEdit* ExeDirEdit() const { return exeDir_; }
    QComboBox* SkillCombo() const { return skill_; }

private:
    SpindrelSettings settings_;
    QCheckBox* checks_[7] = {};
    QLineEdit* exeDir_ = nullptr;
    QComboBox* skill_ = nullptr;
};
