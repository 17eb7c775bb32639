#include "mancpagacoes.h"

#include "frmconsultactacorrnnf.h"

#include "frmrenegociacaocpagnnf.h"
#include "mancpag.h"
#include "mancpagdocbaixa.h"
#include "mancpagtransffor.h"

#include "cpagdao.h"
#include "fincpag.h"
#include "fincpagrateio.h"

#include "finfiltros.h"
#include "formlauncher.h"
#include "formpadraogeral.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "kxwaitsink.h"
#include "manapropfinanrateio.h"
#include "manlog.h"
#include "msgstack.h"
#include "runtimesession.h"
#include "cooperador.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace mancpagacoes {

constexpr int BotoesPorLinha = 5;

QString U(const char* texto)
{
    return QString::fromUtf8(texto);
}

}  // namespace mancpagacoes

TmanCPagAcoes::TmanCPagAcoes(TmanCPag* tela)
    : QObject(tela), m_tela(tela)
{
    using namespace mancpagacoes;
    pnlAcoes = new QWidget(tela->KxPagDados);
    pnlAcoes->setObjectName(QStringLiteral("pnlAcoes"));
    // Two rows of buttons: one row is wider than the work area of a 1366 x 768 display.
    auto* linha = new QGridLayout(pnlAcoes);
    auto botao = [this, linha](const char* nome, const QString& caption) {
        auto* b = new QPushButton(caption, pnlAcoes);
        b->setObjectName(QString::fromLatin1(nome));
        const int posicao = linha->count();
        linha->addWidget(b, posicao / mancpagacoes::BotoesPorLinha, posicao % mancpagacoes::BotoesPorLinha);
        return b;
    };
    btnBaixaTitulo = botao("btnBaixaTitulo", QStringLiteral("Baixar &Título"));
    btnConsAdiantamentos = botao("btnConsAdiantamentos", QStringLiteral("Saldo do Fornecedor"));
    btnTransf = botao("btnTransf", U("Transferência de Título"));
    btnRetornarPendente = botao("btnRetornarPendente", QStringLiteral("&Retornar como Pendente"));
    btnConfirmarBanco = botao("btnConfirmarBanco", QStringLiteral("&Conf. pelo Banco"));
    btnCopiarDocto = botao("btnCopiarDocto", U("Copiar Título à Pagar"));
    spRenegociacao = botao("spRenegociacao", U("Renegociação"));
    btnConsultaCliFor = botao("btnConsultaCliFor", QStringLiteral("Consulta Fornecedor"));
    btnConsultaMovCtaCorr = botao("btnConsultaMovCtaCorr", QStringLiteral("Consulta Movto. Cta.Corrente"));
    linha->setColumnStretch(mancpagacoes::BotoesPorLinha, 1);
    btnCopiarDocto->setEnabled(false);
    spRenegociacao->setEnabled(false);
    if (auto* layout = qobject_cast<QVBoxLayout*>(tela->KxPagDados->layout()))
        layout->addWidget(pnlAcoes);

    const auto liga = [this](QPushButton* b, auto metodo) {
        connect(b, &QPushButton::clicked, this,
                [this, metodo] { TmanTitulo::Protegido([this, metodo] { (this->*metodo)(); }); });
    };
    liga(btnBaixaTitulo, &TmanCPagAcoes::btnBaixaTituloClick);
    liga(btnTransf, &TmanCPagAcoes::btnTransfClick);
    liga(btnRetornarPendente, &TmanCPagAcoes::btnRetornarPendenteClick);
    liga(btnConfirmarBanco, &TmanCPagAcoes::btnConfirmarBancoClick);
    liga(btnCopiarDocto, &TmanCPagAcoes::btnCopiarDoctoClick);
    liga(spRenegociacao, &TmanCPagAcoes::spRenegociacaoClick);
    liga(btnConsAdiantamentos, &TmanCPagAcoes::btnConsAdiantamentosClick);
    liga(btnConsultaCliFor, &TmanCPagAcoes::btnConsultaCliForClick);
    liga(btnConsultaMovCtaCorr, &TmanCPagAcoes::btnConsultaMovCtaCorrClick);
    m_tela->dbgRastreabilidade->OnDblClick = [this](TKxDbGrid*) {
        TmanTitulo::Protegido([this] { dbgDblClick(); });
    };
}

TmanCPagAcoes::~TmanCPagAcoes() = default;

QString TmanCPagAcoes::DicaRetornoIndisponivel()
{
    return QString::fromUtf8("Qdo. o título estiver em situação de Envio/Liberação/Rejeitado pelo banco  será "
                             "permitido o retorno da situação para pendente/em aberto");
}

int TmanCPagAcoes::Situacao() const
{
    return m_tela->Situacao();
}

void TmanCPagAcoes::AtualizaBotoes()
{
    using namespace mancpagacoes;
    TKxDataSet* q = m_tela->qCPag;
    const bool dados = m_tela->PaginaDadosAtual() && q->Active() && !q->IsEmpty();
    const bool permite = m_tela->PermiteBaixa();
    const int situacao = Situacao();
    btnBaixaTitulo->setEnabled(dados && m_tela->TituloBaixavel() && permite);
    btnTransf->setEnabled(btnBaixaTitulo->isEnabled() && permite);
    if (dados && permite && situacao == SitCPagLiberadoBanco) {
        btnRetornarPendente->setEnabled(true);
        btnRetornarPendente->setToolTip(QString::fromUtf8("retornar título liberado ao banco, como pendente"));
    } else if (dados && permite && (situacao == SitCPagEnviadoBanco || situacao == SitCPagRejeitadoBanco)) {
        btnRetornarPendente->setEnabled(true);
        btnRetornarPendente->setToolTip(QString::fromUtf8("retornar título enviado ao banco, como pendente"));
    } else {
        btnRetornarPendente->setEnabled(false);
        btnRetornarPendente->setToolTip(DicaRetornoIndisponivel());
    }
    btnConfirmarBanco->setEnabled(dados && situacao == SitCPagPendente && q->State() == dsBrowse);
    btnConsAdiantamentos->setEnabled(dados && q->FieldByName(QStringLiteral("FK_CLIFOR"))->AsLargeInt() > 0);
    btnCopiarDocto->setEnabled(dados && q->State() == dsBrowse);
    spRenegociacao->setEnabled(dados && q->State() == dsBrowse);
    btnConsultaCliFor->setEnabled(dados);
    btnConsultaMovCtaCorr->setEnabled(dados);
}

void TmanCPagAcoes::btnBaixaTituloClick()
{
    using namespace mancpagacoes;
    TKxDataSet* q = m_tela->qCPag;
    if (!m_tela->TituloGravado() || !m_tela->PodeMudarSituacao())
        return;
    const int situacao = Situacao();
    if (situacao == SitCPagBaixaTotal || situacao == SitCPagRenegociado) {
        Mensagem(U("Liquidação total deste documento já realizada !"));
        return;
    }
    if (situacao == SitCPagCancelado) {
        Mensagem(U("Baixa Não Permitida!\r\nO Título encontra-se em situação de \"") + QString::number(situacao) +
                 QLatin1Char('"'));
        return;
    }
    const qint64 chave = q->FieldByName(QStringLiteral("PK_CPAG"))->AsLargeInt();
    bool baixou = false;
    {
        TmanCPagDocBaixa tela(m_tela);
        tela.setAttribute(Qt::WA_DeleteOnClose, false);
        tela.CarregaTitulo(chave);
        tela.FK_CLIFOR->SetCaption(m_tela->FK_CliFor->Caption());
        KxExecModal(&tela);
        baixou = tela.Baixou();
    }
    m_tela->RecarregaTitulo();
    m_tela->fraLog->SetPkTitulo(chave);
    m_tela->fraLog->CarregaOcorrencias();
    m_tela->HabilitaCampos();
    if (baixou)
        m_tela->KxPageControl2->setCurrentIndex(m_tela->KxPageControl2->currentIndex());
    AtualizaBotoes();
}

void TmanCPagAcoes::btnTransfClick()
{
    if (!TmanCPagTransfFor::Executa(m_tela->Chave()))
        return;
    m_tela->RecarregaTitulo();
    m_tela->fraLog->SetPkTitulo(m_tela->Chave());
    m_tela->fraLog->CarregaOcorrencias();
    m_tela->HabilitaCampos();
}

void TmanCPagAcoes::btnRetornarPendenteClick()
{
    using namespace mancpagacoes;
    if (!m_tela->PodeMudarSituacao())
        return;
    if (Pergunta(U("Confirma \"Retorno do Título como Pendente/Em Aberto\" ?")) != IDYES)
        return;
    TfinCPag* titulo = m_tela->Titulo();
    QString texto;
    bool ok = false;
    TmanTitulo::MudaSituacao(
        [&] {
            switch (Situacao()) {
            case SitCPagLiberadoBanco:
                texto = U("Estorno de Liberação ao Banco Realizado");
                ok = titulo->EstornaLiberacaoBanco();
                break;
            case SitCPagRejeitadoBanco:
                texto = QStringLiteral("Estorno de Rejeitado pelo Banco Realizado");
                ok = titulo->EstornaRejeicaoBanco();
                break;
            case SitCPagEnviadoBanco:
                texto = QStringLiteral("Estorno de Envio ao Banco Realizado");
                ok = titulo->EstornaEnvioBanco();
                break;
            default:
                break;
            }
            if (m_tela->qCPag->State() == dsEdit)
                m_tela->qCPag->Post();
        },
        [this] { m_tela->RecarregaTitulo(); },
        U("-Erro no processo de \"Estorno de Envio/Liberação do Título ao Banco\" Realizado !\r\n>> "));
    m_tela->RecarregaTitulo();
    if (ok && m_tela->PermiteBaixa()) {
        btnRetornarPendente->setEnabled(false);
        btnRetornarPendente->setToolTip(
            U("Qdo. o título estiver em situação de envio/liberação ao banco será permitido o retorno da situação "
              "para pendente/em aberto"));
    }
    if (ok)
        Mensagem(texto + U(" c/ Sucesso!"));
    else
        Mensagem(U("Processo não realizado !"));
}

void TmanCPagAcoes::btnConfirmarBancoClick()
{
    using namespace mancpagacoes;
    if (!m_tela->PodeMudarSituacao())
        return;
    if (Pergunta(U("Confirma \"Retorno do Título como Confirmado pelo Banco\" ?")) != IDYES)
        return;
    TmanTitulo::MudaSituacao([this] { m_tela->Titulo()->ConfirmaBanco(); }, [this] { m_tela->RecarregaTitulo(); },
                             U("-Erro no processo de \"Confirmação do Título ao Banco\" Realizado !\r\n>> "));
    m_tela->RecarregaTitulo();
    if (m_tela->PermiteBaixa())
        btnConfirmarBanco->setEnabled(false);
    Mensagem(QStringLiteral("Confirmado pelo Banco realizado") + U(" c/ Sucesso!"));
}

qint64 TmanCPagAcoes::btnCopiarDoctoClick()
{
    using namespace mancpagacoes;
    TKxDataSet* fonte = m_tela->qCPag;
    if (!fonte->Active() || fonte->IsEmpty())
        return 0;
    TKxWaitGuard espera(U("Gerando novo título..."));
    const auto campo = [fonte](const char* nome) { return fonte->FieldByName(QString::fromLatin1(nome)); };

    // The copy and its apportionment are checked in memory first: nothing is
    // stored when either is refused.
    auto novo = TEntidadeCustom::Create<TfinCPag>();
    novo->Insert();
    TKxDataSet* n = novo->DataSet();
    const auto copia = [&](const char* nome) {
        TKxField* origem = campo(nome);
        TKxField* destino = n->FieldByName(QString::fromLatin1(nome));
        if (origem->IsNull())
            destino->Clear();
        else
            destino->SetValue(origem->Value());
    };
    n->FieldByName(QStringLiteral("NUMDOCTO"))->SetAsString(campo("NUMDOCTO")->AsString().trimmed() + QLatin1Char('B'));
    n->FieldByName(QStringLiteral("FK_EMPRESAS"))->SetAsInteger(finfiltros::EmpresaCarregada());
    for (const char* nome : {"FK_CLIFOR", "FK_CLIVINCULADO", "DTEMISSAO", "DTENTRADA", "DTVENCIMENTO", "DTPREVISAOPAG",
                             "FK_INDICE", "VALORPARCELA", "FK_CPAGINSTRPAGTO", "FK_CONTACORRENTE", "DIASPROTESTO",
                             "DESCRICAO", "FK_TIPOCOBRANCA", "VALORDESCONTO"})
        copia(nome);
    n->FieldByName(QStringLiteral("FK_TIPODOC"))->SetAsInteger(100);
    n->FieldByName(QStringLiteral("FK_SITUACAO"))->SetAsInteger(TCPagDAO::AprovaAlcada()       ? SitCPagAprovacaoAlcada
                                                               : TCPagDAO::AprovaFiscal()      ? SitCPagAprovacaoFiscal
                                                               : TCPagDAO::AprovaControladoria() ? SitCPagAprovacaoControladoria
                                                                                                 : SitCPagPendente);
    n->FieldByName(QStringLiteral("DTOCORRENCIA"))->SetValue(QDateTime::currentDateTime());
    if (TCooperador* usuario = RunTimeSession()->GetSession()->GetCooperador()) {
        const QList<int> celulas = usuario->GetCelulas();
        if (!celulas.isEmpty())
            n->FieldByName(QStringLiteral("FK_CELULA"))->SetAsInteger(celulas.first());
    }
    const QDate emissao = n->FieldByName(QStringLiteral("DTEMISSAO"))->AsDate();
    n->FieldByName(QStringLiteral("MESREF"))->SetAsString(emissao.toString(QStringLiteral("MM")));
    n->FieldByName(QStringLiteral("ANOREF"))->SetAsString(emissao.toString(QStringLiteral("yyyy")));
    if (!novo->Save())
        throw EKxError(U("-<<Erro na geração de \"Despesas Fixas\" em Contas a Pagar>>\r\n") + novo->ErrorText());
    const qint64 chaveNova = n->FieldByName(QStringLiteral("PK_CPAG"))->AsLargeInt();

    TfinCPagApropFinanRateio* rateio = novo->Rateio();
    rateio->Load(-1);
    TKxDataSet* destino = rateio->DataSet();
    TKxDataSet* linhas = m_tela->fraRateio->qApropRateio;
    if (linhas->Active()) {
        linhas->DisableControls();
        try {
            for (linhas->First(); !linhas->Eof(); linhas->Next()) {
                destino->Append();
                for (const char* nome : {"FK_APROPFINAN", "FK_CENTROCUSTO", "FK_CLIENTE", "VALORRATEIO"}) {
                    TKxField* origem = linhas->FindField(QString::fromLatin1(nome));
                    TKxField* alvo = destino->FindField(QString::fromLatin1(nome));
                    if (origem && alvo && !origem->IsNull())
                        alvo->SetValue(origem->Value());
                }
                destino->FieldByName(QStringLiteral("FK_CPAG"))->SetAsLargeInt(chaveNova);
                if (!rateio->Save())
                    throw EKxError(U("-Erro na geração do rateio por Apropriação: ") + rateio->ErrorText());
            }
        } catch (...) {
            linhas->EnableControls();
            throw;
        }
        linhas->EnableControls();
    }

    try {
        TKxTransacao tx(GetDefaultConnection());
        n->ApplyChanges(false);
        destino->ApplyChanges(false);
        tx.Commit();
        destino->MergeChangeLog();
        n->MergeChangeLog();
    } catch (const EKxAbort&) {
        throw;
    } catch (const EKxError& erro) {
        espera.Hide();
        Mensagem(U("Erro na cópia do Título !\r\n>> ") + erro.Message());
        throw EKxAbort();
    }
    espera.Hide();
    Mensagem(U("Cópia gerada com sucesso!"));
    // The screen goes on with the copy; the frames read it by its key.
    m_tela->AbreTitulo(chaveNova);
    return chaveNova;
}

void TmanCPagAcoes::spRenegociacaoClick()
{
    using namespace mancpagacoes;
    const int situacao = Situacao();
    if (situacao != SitCPagPendente && situacao != SitCPagBaixaParcial)
        throw EKxError(U("-Somente os Títulos com Situação \"Pendente/Em Aberto\" ou \"Baixado Parcial\" podem ser "
                         "Renegociados!"));
    TFrmRenegociacaoCPagNNF wizard(m_tela);
    wizard.setAttribute(Qt::WA_DeleteOnClose, false);
    wizard.CreateForm();
    wizard.SetTitulo(m_tela->Titulo());
    KxExecModal(&wizard);
}

void TmanCPagAcoes::btnConsAdiantamentosClick()
{
    m_tela->ConsultaAdiantamentos(QStringLiteral("F"));
}

void TmanCPagAcoes::btnConsultaCliForClick()
{
    m_tela->ConsultaCliFor(QStringLiteral("FORNECEDORES"));
}

void TmanCPagAcoes::btnConsultaMovCtaCorrClick()
{
    TfrmConsultaCtaCorrNNF::Executa(m_tela->Chave(), QStringLiteral("P"), m_tela);
}

void TmanCPagAcoes::dbgDblClick()
{
    const bool aberto = m_tela->AbreDocumentoRastreado({
        {220, nullptr, nullptr, "actNotaEntrada"},
        {225, nullptr, nullptr, "actPedidoCompra"},
        {15, "ManPedidoEntrada", "ConsultaNF", nullptr},
        {20, "ManConsultaNotaFiscal", "ENTRADA", "ACTCOMCONSNF"},
        {30, "ManConhecimentoTransporte", "CONSULTACONHECIMENTOTRANSPORTE", "ACTCOMCONHTRA"},
        {80, "manMovCtaCorr", "CONSULTAMOVCTACORR", "actFinCCorTitulos"},
    });
    if (!aberto)
        throw EKxAbort();
}
