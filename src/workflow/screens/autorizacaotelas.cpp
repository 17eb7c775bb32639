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
#include "kxmemo.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace autorizacaotelas {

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
    tela.SetAcaoExecutar(action);
    tela.Carrega();
    return autorizacaotelas::Abre(tela);
}

void TAutorizacaoTelas::CarregaCabecalho(TCheckAutorizacao& checker, TKxEdit* atividade, TKxEdit* tipoDoc,
                                         QPlainTextEdit* comentarios)
{
    TActivityReg reg;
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
    return reg.Key == -1 ? QStringLiteral("Cooperador Não encontrado") : reg.Nome;
}

QGridLayout* TAutorizacaoTelas::Cabecalho(QWidget* sheet, const QString& colaborador, TKxEdit*& atividade,
                                          TKxEdit*& tipoDoc, TKxEdit*& colaboradorEdit)
{
    auto* page = new QWidget(sheet);
    static_cast<QVBoxLayout*>(sheet->layout())->addWidget(page, 1);
    auto* layout = new QGridLayout(page);
    layout->setContentsMargins(4, 18, 4, 4);
    layout->setVerticalSpacing(22);
    atividade = EditLeitura(page, QStringLiteral("Atividade"), QStringLiteral("Autorização para"));
    tipoDoc = EditLeitura(page, QStringLiteral("TipoDoc"), QStringLiteral("Tipo de Documento"));
    colaboradorEdit = EditLeitura(page, QStringLiteral("ColaboradorSol"), colaborador);
    layout->addWidget(atividade, 0, 0);
    layout->addWidget(tipoDoc, 0, 1);
    return layout;
}

void TAutorizacaoTelas::Documentos(QGridLayout* layout, const QStringList& colunas, bool marcavel,
                                   TAutorizacaoDocList*& lista, TKxMemo*& info, TKxMemo*& comentarios)
{
    QWidget* page = layout->parentWidget();
    auto* lower = new QVBoxLayout;
    lower->setSpacing(4);
    lista = new TAutorizacaoDocList(colunas, marcavel, page);
    lower->addWidget(lista, 1);
    info = new TKxMemo(page);
    info->setObjectName(QStringLiteral("mmInfo"));
    info->setReadOnly(true);
    info->setMaximumHeight(60);
    lower->addWidget(info);
    auto* label = new QLabel(QStringLiteral("Comentários:"), page);
    lower->addWidget(label);
    comentarios = new TKxMemo(page);
    comentarios->setObjectName(QStringLiteral("Comentarios"));
    comentarios->setMaximumHeight(60);
    label->setBuddy(comentarios);
    lower->addWidget(comentarios);
    layout->addLayout(lower, 2, 0, 1, 2);
}

TKxEdit* TAutorizacaoTelas::EditLeitura(QWidget* parent, const QString& name, const QString& caption)
{
    auto* edit = new TKxEdit(parent);
    edit->setObjectName(name);
    edit->SetCaption(caption);
    edit->SetCaptionPosition(lpAbove);
    edit->setReadOnly(true);
    return edit;
}
