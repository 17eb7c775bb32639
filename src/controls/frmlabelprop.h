#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class TGRReportLabelPnl;

// "Propriedades" of a text object of the character-grid layout: its text,
// no longer than the object's cells hold (a macro's text is not edited
// here), and its alignment.
class TfrmLabelProp : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLabelProp(QWidget* parent = nullptr);

    void SetPanel(TGRReportLabelPnl* panel);
    // The characters the text may hold; 0 for no limit.
    int Capacity() const { return m_capacity; }

    QLineEdit* edTexto;
    QComboBox* cmbAlign;
    QPushButton* btnOK;
    QPushButton* btnCancelar;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TextoAlterado(const QString& texto);
    void Confirma();

    TGRReportLabelPnl* m_panel = nullptr;
    int m_capacity = 0;
};
