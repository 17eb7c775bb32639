/*
 * The screens behind TCheckAutorizacao. Instala points its three screen hooks at the openers here.
 * Each opener builds its form on the main window, attaches the checker, calls Carrega, runs the
 * form modally and returns the form's Resultado. The static helpers fill the forms' header,
 * document list, cooperator name and read-only edits.
 */
#include "autorizacaotelas.h"

#include "autorizacaodoclist.h"
#include "checkacess.h"
#include "checkautorizacao.h"
#include "formlauncher.h"
#include "manautorizacao.h"
#include "manautorizacaoretorno.h"
#include "manautorizacaosolicsend.h"
#include "tarefamanager.h"

#include "kxedit.h"
#include "kxexception.h"

#include <QApplication>
#include <QPlainTextEdit>

namespace autorizacaotelas {

// Resultado is read only after the modal run has closed the form.
template <class TTela>
bool Abre(TTela& tela)
{
    KxExecModal(&tela);
    return tela.Resultado();
}

}  // namespace autorizacaotelas

void TAutorizacaoTelas::Instala()
{
    TCheckAutorizacao::Telas.Solicitacao = &TAutorizacaoTelas::AbreSolicitacao;
    TCheckAutorizacao::Telas.Autorizacao = &TAutorizacaoTelas::AbreAutorizacao;
    TCheckAutorizacao::Telas.Retorno = &TAutorizacaoTelas::AbreRetorno;
}

bool TAutorizacaoTelas::AbreSolicitacao(TCheckAutorizacao& checker)
{
    // The form lives on the stack and is destroyed when the opener returns.
    TmanAutorizacaoSolicSend tela(KxMainWindow());
    tela.SetAutorizacao(&checker);
    tela.Carrega();
    return autorizacaotelas::Abre(tela);
}

bool TAutorizacaoTelas::AbreAutorizacao(TCheckAutorizacao& checker)
{
    TmanAutorizacao tela(KxMainWindow());
    tela.SetAutorizacao(&checker);
    tela.Carrega();
    return autorizacaotelas::Abre(tela);
}

bool TAutorizacaoTelas::AbreRetorno(TCheckAutorizacao& checker, QAction* action)
{
    TmanAutorizacaoRetorno tela(KxMainWindow());
    tela.SetAutorizacao(&checker);
    // Only the return screen also gets the action to execute.
    tela.SetAcaoExecutar(action);
    tela.Carrega();
    return autorizacaotelas::Abre(tela);
}

void TAutorizacaoTelas::CarregaCabecalho(TCheckAutorizacao& checker, TKxEdit* atividade, TKxEdit* tipoDoc,
                                         QPlainTextEdit* comentarios)
{
    TActivityReg reg;
    // The activity is looked up by the checker's nickname, and its full name is what the edit
    // shows.
    CheckAcess()->GetAtividadePorApelido(checker.Atividade(), reg);
    atividade->setText(reg.Nome);
    QString descricao;
    TarefaManager()->GetDescricaoTipoDoc(checker.TipoDoc(), descricao);
    tipoDoc->setText(descricao);
    comentarios->setPlainText(checker.Comentarios());
}

void TAutorizacaoTelas::CarregaDocumentos(TCheckAutorizacao& checker, TAutorizacaoDocList* lista,
                                          const QString& semDocumentos)
{
    // With no documents, the caller's message is thrown before anything is added to the list.
    const QVector<TCheckAutorizacao::TDocumento> documentos = checker.Documentos();
    if (documentos.isEmpty())
        throw EKxError(semDocumentos);
    for (const TCheckAutorizacao::TDocumento& documento : documentos)
        lista->AdicionaDocumento(documento.IdDoc, documento.NumDoc, documento.Valor, documento.InfoDoc,
                                 documento.Confirma);
}

QString TAutorizacaoTelas::NomeCooperador(qint64 idCooperador)
{
    TCooperadorReg reg;
    CheckAcess()->GetCooperador(idCooperador, reg);
    // A Key of -1 marks a cooperator that was not found, and a fixed text is shown instead of a
    // name.
    return reg.Key == -1 ? QStringLiteral("Cooperador Não encontrado") : reg.Nome;
}

TKxEdit* TAutorizacaoTelas::EditLeitura(QWidget* parent, const QString& name, const QString& caption)
{
    // Created with a parent, which owns it as with any Qt widget; the caption sits above and the
    // text cannot be edited.
    auto* edit = new TKxEdit(parent);
    edit->setObjectName(name);
    edit->SetCaption(caption);
    edit->SetCaptionPosition(lpAbove);
    edit->setReadOnly(true);
    return edit;
}
