#pragma once

#include <QDialog>
#include <QStringList>

class QPushButton;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;

// Picks the states to which one rule of a fiscal formula automation is copied.
class TfrmReplAutomacaoMacro : public QDialog {
    Q_OBJECT
public:
    explicit TfrmReplAutomacaoMacro(QWidget* parent = nullptr);
    ~TfrmReplAutomacaoMacro() override;

    // Shows the dialog; the ticked states after OK, none after Cancel.
    static QStringList Executa(QWidget* parent);

    // The PK_UF of the ticked states, in list order.
    QStringList Selecionados() const;
    void MarcaTodos(bool marca);
    void AtualizaBotoes();

    TKxDataSet* qEstados;
    TKxDbGrid* grdEstados;
    QPushButton* btnOk;
    QPushButton* btnCancelar;
    QPushButton* btnMarcaTodos;
    QPushButton* btnDesmarcaTodos;

private:
    TKxDataSource* m_dsEstados;
};
