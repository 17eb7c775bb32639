#pragma once

#include "grfrmpadraowizard.h"

#include <QPointer>

class QAction;
class QPushButton;
class TAutorizacaoDocList;
class TCheckAutorizacao;
class TKxEdit;
class TKxMemo;

// "Retorno de Solicitação de Autorização": the requester runs the activity on
// each authorised document, one at a time, and says at the end whether the
// activity is complete.
class TmanAutorizacaoRetorno final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    explicit TmanAutorizacaoRetorno(QWidget* parent = nullptr);

    void SetAutorizacao(TCheckAutorizacao* checker) { m_checker = checker; }
    // The action of the activity that runs on each document (not owned).
    void SetAcaoExecutar(QAction* action) { m_acaoExecutar = action; }
    QAction* AcaoExecutar() const { return m_acaoExecutar; }
    // Fills the page from the request document; raises when it has no document.
    void Carrega();
    // True when the user confirmed, on closing, that the activity is complete.
    bool Resultado() const { return m_resultado; }

    // Runs the activity's screen on the selected document; the row is done
    // once that screen reports SAIDAS.EXECUTADO.
    void lvDocInfoDblClick();

    TKxEdit* Atividade;
    TKxEdit* TipoDoc;
    TKxEdit* ColaboradorSol;
    QPushButton* btExecutar;
    TAutorizacaoDocList* lvDocInfo;
    TKxMemo* mmInfo;
    TKxMemo* Comentarios;

protected:
    void FormCreate() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void lvDocInfoChange(int row);

    TCheckAutorizacao* m_checker = nullptr;
    QPointer<QAction> m_acaoExecutar;
    bool m_resultado = false;
};
