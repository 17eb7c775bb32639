#include "framensagenscfop.h"

#include "frmselectmenspadrao.h"

#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbcombobox.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxtoolnavigator.h"
#include "notaentrada.h"
#include "notasaida.h"
#include "pedidonota.h"
#include "pedidonotamensagem.h"
#include "pedidosaidahandle.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>

namespace framensagenscfop {

struct TTipo {
    const char* chave;
    const char* nome;
};

// Every kind the grid names; the combo offers only those that can be typed.
const TTipo kTipos[] = {{"0", "Mensagem"},
                        {"1", "Observação"},
                        {"2", "Desativada"},
                        {"5", "Observação Exclusiva Pedido"},
                        {"6", "Observação Exclusiva Orçamento"}};

const char* const kTiposDigitaveis[] = {"0", "1", "5", "6"};

} // namespace framensagenscfop

TfraMensagensCfop::TfraMensagensCfop(QWidget* owner) : TfraPadraoBusiness(owner)
{
    using namespace framensagenscfop;
    setObjectName(QStringLiteral("fraMensagensCfop"));
    ToolNavigator->setObjectName(QStringLiteral("tnMensagensCfop"));
    kxdbgItens->setObjectName(QStringLiteral("dbgMensagens"));
    kxdbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    kxdbgItens->Columns() = {coluna(QStringLiteral("OBS"), QStringLiteral("Tipo"), 160),
                             coluna(QStringLiteral("MENSAGEM"), QStringLiteral("Mensagem"), 420),
                             coluna(QStringLiteral("ORDEM"), QStringLiteral("Ordem"), 50)};
    kxdbgItens->ColumnsChanged();
    kxdbgItens->OnBeforeMask = [](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& column) {
        if (field && column.Title == QLatin1String("Tipo"))
            text = NomeTipo(text);
    };

    auto* acao = new QAction(QString::fromUtf8("Incluir Mensagem Padrão"), ToolNavigator);
    ToolNavigator->addAction(acao);
    btnIncluirMensagem = new QPushButton(QString::fromUtf8("Incluir Mensagem Padrão"), this);
    btnIncluirMensagem->setObjectName(QStringLiteral("btnIncluirMensagem"));
    ToolNavigator->addWidget(btnIncluirMensagem);
    acao->setVisible(false);
    connect(btnIncluirMensagem, &QPushButton::clicked, this, [this] { btnIncluirMensagemClick(); });

    auto* painel = new QHBoxLayout(pnlEdit);
    painel->setContentsMargins(0, 0, 0, 0);
    grMensagemCfop = new QGroupBox(pnlEdit);
    grMensagemCfop->setObjectName(QStringLiteral("grMensagemCfop"));
    painel->addWidget(grMensagemCfop);
    auto* grupo = new QHBoxLayout(grMensagemCfop);
    grupo->setContentsMargins(8, 24, 8, 8);
    ldbTextoMensagem = new TKxDBEdit(grMensagemCfop);
    ldbTextoMensagem->setObjectName(QStringLiteral("ldbTextoMensagem"));
    ldbTextoMensagem->SetCaption(QStringLiteral("Texto da Mensagem"));
    ldbTextoMensagem->SetDataSource(ds);
    ldbTextoMensagem->SetDataField(QStringLiteral("MENSAGEM"));
    grupo->addWidget(ldbTextoMensagem, 1);
    ldbObsMensagem = new TKxDBComboBox(grMensagemCfop);
    ldbObsMensagem->setObjectName(QStringLiteral("ldbObsMensagem"));
    ldbObsMensagem->SetCaption(QStringLiteral("Observação/Mensagem"));
    QStringList nomes;
    QStringList chaves;
    for (const char* chave : kTiposDigitaveis) {
        chaves << QString::fromLatin1(chave);
        nomes << NomeTipo(QString::fromLatin1(chave));
    }
    ldbObsMensagem->SetItems(nomes);
    ldbObsMensagem->SetItemsKey(chaves);
    ldbObsMensagem->SetDataSource(ds);
    ldbObsMensagem->SetDataField(QStringLiteral("OBS"));
    grupo->addWidget(ldbObsMensagem);
    ldbOrdem = new TKxDBEdit(grMensagemCfop);
    ldbOrdem->setObjectName(QStringLiteral("ldbOrdem"));
    ldbOrdem->SetCaption(QStringLiteral("Ordem"));
    ldbOrdem->SetDataSource(ds);
    ldbOrdem->SetDataField(QStringLiteral("ORDEM"));
    grupo->addWidget(ldbOrdem);
    grMensagemCfop->setEnabled(false);

    ds->OnStateChange = [this](TKxDataSource*) { dsStateChange(); };
    ds->OnDataChange = [this](TKxDataSource*, TKxField*) { AtualizaContador(); };
    connect(ldbTextoMensagem, &QLineEdit::textEdited, this, [this] { AtualizaContador(); });
    SelecionaMensagemPadrao = [] { return TfrmSelectMensPadrao::Executa(); };
    AtualizaContador();
}

TfraMensagensCfop::~TfraMensagensCfop()
{
    ds->OnStateChange = nullptr;
    ds->OnDataChange = nullptr;
}

void TfraMensagensCfop::SetDataSetMestre(TKxDataSet* dataSet)
{
    m_mestre = dataSet;
    ToolNavigator->SetDataSetDBMestre(dataSet);
}

void TfraMensagensCfop::SetPedidoNota(TPedidoNota* pedidoNota)
{
    m_pedidoNota = pedidoNota;
    SetBusiness(pedidoNota ? pedidoNota->GetMensagens() : nullptr, m_mestre);
    AtualizaContador();
}

QString TfraMensagensCfop::NomeTipo(const QString& obs)
{
    const QString chave = obs.trimmed();
    for (const auto& tipo : framensagenscfop::kTipos)
        if (chave == QLatin1String(tipo.chave))
            return QString::fromUtf8(tipo.nome);
    return obs;
}

bool TfraMensagensCfop::EhNota() const
{
    return qobject_cast<TNotaSaida*>(m_pedidoNota) || qobject_cast<TNotaEntrada*>(m_pedidoNota);
}

void TfraMensagensCfop::ToolNavigatorAfterManagerRec(int operation, bool erroTrans)
{
    TfraPadraoBusiness::ToolNavigatorAfterManagerRec(operation, erroTrans);
    TPedidoNotaMensagem* mensagens = m_pedidoNota ? m_pedidoNota->GetMensagens() : nullptr;
    if (!mensagens)
        return;
    if (operation == kxNavNovo) {
        mensagens->SetFieldAsString(TPedidoNotaMensagem::digitado, QStringLiteral("1"));
        // A note has no order-only observation to offer.
        if (EhNota() && !m_semExclusivaPedido) {
            QStringList nomes = ldbObsMensagem->ItemsKey();
            QStringList chaves = ldbObsMensagem->ItemsKey();
            const int posicao = chaves.indexOf(QStringLiteral("5"));
            if (posicao >= 0) {
                chaves.removeAt(posicao);
                nomes.clear();
                for (const QString& chave : chaves)
                    nomes << NomeTipo(chave);
                ldbObsMensagem->SetItems(nomes);
                ldbObsMensagem->SetItemsKey(chaves);
                ldbObsMensagem->UpdateText();
            }
            m_semExclusivaPedido = true;
        }
    } else if (operation == kxNavGravar) {
        const int total = mensagens->RecordCount();
        int posicao = total;
        for (mensagens->Last(); !mensagens->Bof() && posicao > 0; --posicao) {
            mensagens->Edit();
            mensagens->SetFieldAsInteger(TPedidoNotaMensagem::ordem, posicao);
            mensagens->Post();
            if (posicao == 1)
                break;
            mensagens->Prior();
        }
    }
}

void TfraMensagensCfop::btnIncluirMensagemClick()
{
    if (!m_pedidoNota || !SelecionaMensagemPadrao)
        return;
    const int chave = SelecionaMensagemPadrao();
    if (chave <= 0)
        return;
    TPedidoSaidaHandle::AdicionaMensagemPadrao(*m_pedidoNota, chave, true);
    TPedidoNotaMensagem* mensagens = m_pedidoNota->GetMensagens();
    if (mensagens->Active() && !mensagens->IsEmpty()) {
        mensagens->Edit();
        mensagens->Post();
    }
}

void TfraMensagensCfop::dsStateChange()
{
    const bool editando = ds->State() == dsEdit || ds->State() == dsInsert;
    grMensagemCfop->setEnabled(editando);
    if (editando && ldbTextoMensagem->isVisible())
        ldbTextoMensagem->setFocus();
}

void TfraMensagensCfop::AtualizaContador()
{
    ldbTextoMensagem->SetCaption(QStringLiteral("Texto da Mensagem - (%1)").arg(ldbTextoMensagem->text().length() + 1));
}
