#pragma once

#include "grfrmpadraowizard.h"

#include <functional>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class TKxComboBox;
class TKxEditNum;
class TKxLabelEdit;

// "Gerar Sped Pis / Cofins": the EFD-Contribuições file of a period for the
// session company and its branches. The first page takes the period, the
// regime, the destination and the codes and rates of the fiscal printers'
// sales; showing the second page runs the generation.
class TFrmSpedPisCofinsNNF final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmSpedPisCofinsNNF(QWidget* parent = nullptr);
    ~TFrmSpedPisCofinsNNF() override;

    QDateEdit* DtIni;
    QDateEdit* DtFim;
    TKxComboBox* CbRegApuraCsll;
    QLineEdit* DestArq;
    QPushButton* btnDestArq;
    TKxLabelEdit* EdtCstPis;
    TKxLabelEdit* EdtCstCofins;
    TKxEditNum* EdtAliqPis;
    TKxEditNum* EdtAliqCofins;
    QWidget* TbsGerar;
    QLabel* lbl1;

    // The file dialog (caption, filter, start); tests answer in its place.
    static std::function<QString(QWidget* parent, const QString& titulo, const QString& filtro,
                                 const QString& inicial)>
        EscolheArquivo;
    // The session company's key; tests point it at their own.
    static std::function<int()> EmpresaSessao;

protected:
    void FormCreate() override;
    void PaginaExibida(QWidget* sheet) override;

private:
    void TbsGerarShow();
};
