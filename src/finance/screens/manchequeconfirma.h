#pragma once

#include "formpadraogeral.h"

class QCheckBox;
class QPushButton;
class QTreeWidget;
class TGRXMLReader;

// "Confirma impressão do(s) Cheque(s)": the printed cheques of a queue, each
// marked when it came out right. The marks go back to the queue whatever the
// answer, and the copy choice to the parameter "ImprimirCopia".
class TmanChequeConfirma final : public TFormPadraoGeral {
    Q_OBJECT
public:
    enum TResposta { rcConfirmar = 0, rcImprimirDesmarcados = 1, rcIgnorar = 2 };

    TmanChequeConfirma(TGRXMLReader* parametros, int qtd, QWidget* parent = nullptr);
    ~TmanChequeConfirma() override;

    // Shows the dialog over the queue and answers 0, 1 or 2.
    static int Executa(TGRXMLReader* parametros, int qtd, QWidget* owner = nullptr);

    int Resposta() const { return m_resposta; }
    // Writes the marks and the copy choice back to the parameter tree.
    void GravaMarcas();

    QTreeWidget* lvCheque;
    QCheckBox* chkImprimirCopia;
    QPushButton* btnConfirmar;
    QPushButton* btnImprimirDesmarcados;
    QPushButton* btnIgnorar;

private:
    int Marcados(bool marcado) const;

    TGRXMLReader* m_parametros;
    int m_resposta = rcIgnorar;
};
