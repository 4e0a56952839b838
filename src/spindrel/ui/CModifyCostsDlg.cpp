/*
 * Builds the Modify Costs dialog and the About box. The cost dialog keeps a reference to the
 * document. Each Multiply press passes the typed factor and the two check boxes to MultiplyCosts,
 * and the dialog stays open until Close rejects it.
 */
#include "spindrel/ui/CModifyCostsDlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "spindrel/model/CostFactor.h"
#include "spindrel/ui/SpecText.h"

CModifyCostsDlg::CModifyCostsDlg(CSpindrelDoc& doc, std::function<void()> afterMultiply, QWidget* parent)
    : QDialog(parent), doc_(doc), afterMultiply_(std::move(afterMultiply))
{
    setWindowTitle(tr("Modify Costs"));
    auto* layout = new QVBoxLayout(this);
    auto* affect = new QGroupBox(tr("Affect"));
    auto* affectLayout = new QVBoxLayout(affect);
    affectMax_ = new QCheckBox(tr("Max Cost"));
    affectMin_ = new QCheckBox(tr("Min Cost"));
    // Both costs are affected and the factor is 1.0 when the dialog opens.
    affectMax_->setChecked(true);
    affectMin_->setChecked(true);
    affectLayout->addWidget(affectMax_);
    affectLayout->addWidget(affectMin_);
    auto* factorBox = new QGroupBox(tr("Factor"));
    auto* factorLayout = new QVBoxLayout(factorBox);
    factor_ = new QLineEdit(QStringLiteral("1.0"));
    factorLayout->addWidget(factor_);
    auto* top = new QHBoxLayout;
    top->addWidget(affect);
    top->addWidget(factorBox);
    layout->addLayout(top);
    auto* buttons = new QHBoxLayout;
    multiply_ = new QPushButton(tr("Multiply"));
    auto* close = new QPushButton(tr("Close"));
    buttons->addStretch();
    buttons->addWidget(multiply_);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(multiply_, &QPushButton::clicked, this, &CModifyCostsDlg::Multiply);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void CModifyCostsDlg::Multiply()
{
    // ToSpec converts the typed text for MultiplyCosts. A false result leaves the factor text and
    // the form untouched.
    if (!MultiplyCosts(doc_, ToSpec(factor_->text()), affectMin_->isChecked(), affectMax_->isChecked()))
        return;
    // After a multiplication the factor goes back to 1.0, and the caller's callback, if one was
    // given, refreshes the view.
    factor_->setText(QStringLiteral("1.0"));
    if (afterMultiply_)
        afterMultiply_();
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("About Spindrel"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Spindrel, the Quorrel car specification editor")));
    // The version shown is fixed text.
    layout->addWidget(new QLabel(QStringLiteral("Ver. 1.0.0.7")));
    auto* ok = new QPushButton(tr("OK"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
}
