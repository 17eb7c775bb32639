#pragma once

#include "grfrmpadraowizard.h"
#include "kxvalues.h"

class QLabel;
class TAutorizacaoDocList;
class TCheckAutorizacao;
class TKxEdit;
class TKxMemo;

// "Autorização": a colleague asked for an authorisation keeps the documents
// he grants; reaching the last page records the grant, addressed to the
// requester, and sends him the grant notice.
class TmanAutorizacao final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    explicit TmanAutorizacao(QWidget* parent = nullptr);

    void SetAutorizacao(TCheckAutorizacao* checker) { m_checker = checker; }
    // Fills the first page from the request document; raises when it has no document.
    void Carrega();
    bool Resultado() const { return m_resultado; }
    // After the grant: the kept documents' keys and values, each followed by ",".
    QString ListaDocumentos() const { return m_listaDocumentos; }
    QString ListaValores() const { return m_listaValores; }
    TKxDecimal TotalAutorizado() const { return m_totalAutorizado; }

    TKxEdit* Atividade;
    TKxEdit* TipoDoc;
    TKxEdit* ColaboradorSol;
    TAutorizacaoDocList* lvDocInfo;
    TKxMemo* mmInfo;
    TKxMemo* Comentarios;
    TKxEdit* edValorTotal;
    TKxEdit* edValorTotalAutorizado;
    QWidget* TabSheet1;
    QLabel* lblEfetuada;

protected:
    void FormCreate() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    void lvDocInfoChange(int row);

    TCheckAutorizacao* m_checker = nullptr;
    QString m_listaDocumentos;
    QString m_listaValores;
    TKxDecimal m_totalAutorizado;
    bool m_resultado = false;
};
