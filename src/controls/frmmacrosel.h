#pragma once

#include <QDialog>
#include <QStringList>

class QPushButton;
class QTreeWidget;

// "Selecione um macro": the macros a layout offers, one picked.
class TFrmMacroSel : public QDialog {
    Q_OBJECT
public:
    explicit TFrmMacroSel(QWidget* parent = nullptr);

    void SetMacros(const QStringList& macros);
    // The selected entry's caption; empty when none is selected.
    QString Selected() const;

    QTreeWidget* lvMacros;
    QPushButton* btnOK;
    QPushButton* btnCancelar;

protected:
    void showEvent(QShowEvent* event) override;
};
