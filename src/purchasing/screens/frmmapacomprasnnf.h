#pragma once

#include "grfrmpadraowizard.h"

class QLineEdit;
class QRadioButton;
class QTextBrowser;

// "Mapa de Compras": the whole purchasing trail of one requisition, request,
// quotation, order or incoming note, item by item, as an HTML page written
// to a file and shown on the wizard's second page.
class TFrmMapaComprasNNF final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmMapaComprasNNF(QWidget* parent = nullptr);
    ~TFrmMapaComprasNNF() override;

    // "RM", "SC", "CO", "PE" or "NF": the chosen radio button.
    QString Tipo() const;
    QLineEdit* EditDoTipo() const;
    // The page written last; empty before the first.
    const QString& Arquivo() const { return m_arquivo; }
    // The file of a map's page: in "DiretorioTemporarioPadrao", else the
    // program's data folder.
    static QString CaminhoArquivo(const QString& titulo);
    // Builds, saves and shows the page of the chosen map.
    void tsMapaShow();

    QWidget* tsOpcoes;
    QWidget* tsMapa;
    QRadioButton* rbRM;
    QRadioButton* rbSC;
    QRadioButton* rbCotacao;
    QRadioButton* rbPedido;
    QRadioButton* rbNota;
    QLineEdit* edtRM;
    QLineEdit* edtSC;
    QLineEdit* edtCO;
    QLineEdit* edtPE;
    QLineEdit* edtNF;
    QTextBrowser* Browser;

protected:
    void FormShow() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    void HabilitaEdits();

    QString m_arquivo;
};
