#pragma once

#include "grfrmpadraowizard.h"

class QLabel;
class TCheckAutorizacao;
class TmanAutorizacaoSolic;

// "Solicitação de Autorizacao": the requester keeps documents, ticks the
// colleagues to ask and writes comments; reaching the last page sends one
// request task to each of them.
class TmanAutorizacaoSolicSend final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    explicit TmanAutorizacaoSolicSend(QWidget* parent = nullptr);

    void SetAutorizacao(TCheckAutorizacao* checker);
    // Loads the frame from the request document; raises when it has no document.
    void Carrega();
    // True once the request was sent to at least one colleague.
    bool Resultado() const { return m_resultado; }

    QWidget* pnlInfo;
    TmanAutorizacaoSolic* Frame;
    QWidget* tbsDestinatario;
    QLabel* lblEnviada;

protected:
    void FormCreate() override;
    void FormShow() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    TCheckAutorizacao* m_checker = nullptr;
    bool m_carregado = false;
    bool m_resultado = false;
};
