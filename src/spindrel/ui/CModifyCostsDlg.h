#pragma once

#include <functional>

#include <QDialog>

class CSpindrelDoc;
class QCheckBox;
class QLineEdit;
class QPushButton;

// "Modify Costs": multiplies the minimum and/or maximum cost of every part of the document by a factor. Several
// multiplications may be made before Close; after each, afterMultiply runs (the form shows the current part).
class CModifyCostsDlg : public QDialog {
    Q_OBJECT
public:
    CModifyCostsDlg(CSpindrelDoc& doc, std::function<void()> afterMultiply, QWidget* parent = nullptr);

    // The "Multiply" button: a factor that is not a number changes nothing, not even the factor text.
    void Multiply();

    QCheckBox* AffectMin() const { return affectMin_; }
    QCheckBox* AffectMax() const { return affectMax_; }
    QLineEdit* Factor() const { return factor_; }
    QPushButton* MultiplyButton() const { return multiply_; }

private:
    CSpindrelDoc& doc_;
    std::function<void()> afterMultiply_;
    QCheckBox* affectMin_ = nullptr;
    QCheckBox* affectMax_ = nullptr;
    QLineEdit* factor_ = nullptr;
    QPushButton* multiply_ = nullptr;
};

// The About box: the program's title and version.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
