#include "mancrecacoes.h"

#include "frmenviarboleto.h"
#include "screenregistry.h"
#include "frmconsultactacorrnnf.h"

#include "frmrenegociacaocrecnnf.h"
#include "mancrec.h"
#include "mancrecdocbaixa.h"
#include "mancrecdocbaixacons.h"

#include "crecdao.h"
#include "fincrec.h"

#include "checkacess.h"
#include "formlauncher.h"
#include "formpadraogeral.h"
#include "frmdataretorno.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "manapropfinanrateio.h"
#include "manlog.h"
#include "msgstack.h"
#include "sqlcomando.h"
#include "kxsql.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace mancrecacoes {

QString U(const char* texto)
{
    return QString::fromUtf8(texto);
}

bool TemAcesso(const QString& apelido)
{
    TCheckAcess* acesso = CheckAcess();
    return acesso && acesso->Ativo() && acesso->TemAcesso(apelido);
}

}  // namespace mancrecacoes

TmanCRecAcoes::TmanCRecAcoes(TmanCRec* tela)
    : QObject(tela), m_tela(tela)
{
    using namespace mancrecacoes;
    pnlAcoes = new QWidget(tela->KxPagDados);
    pnlAcoes->setObjectName(QStringLiteral("pnlAcoes"));
    // Two rows of buttons, so that the screen keeps to a small monitor's width.
    auto* linha = new QGridLayout(pnlAcoes);
    int posicao = 0;
    auto botao = [this, linha, &posicao](const char* nome, const QString& caption) {
        auto* b = new QPushButton(caption, pnlAcoes);
        b->setObjectName(QString::fromLatin1(nome));
        linha->addWidget(b, posicao / 6, posicao % 6);
        ++posicao;
        return b;
    };
    btnBaixaTitulo = botao("btnBaixaTitulo", QStringLiteral("Baixar &Título"));
    btnLiberarBanco = botao("btnLiberarBanco", QStringLiteral("&Liberar Título p/ Banco"));
    btnProtestar = botao("btnProtestar", QStringLiteral("Liberar p/ Protesto"));
    btConfBanco = botao("btConfBanco", QStringLiteral("Confirmar pelo Banco"));
    btnConsAdiantamentos = botao("btnConsAdiantamentos", QStringLiteral("Saldo do Cliente"));
    spAnaliseCredito = botao("spAnaliseCredito", U("Análise de Crédito"));
    spRenegociacao = botao("spRenegociacao", U("Renegociação"));
    btnBoletos = botao("btnBoletos", QStringLiteral("Gerar / Enviar Boleto"));
    BtnDiscador = botao("BtnDiscador", QStringLiteral("Discador"));
    btnData = botao("btnData", U("Previsão de Recebimento"));
    btnConsultaCliFor = botao("btnConsultaCliFor", QStringLiteral("Consulta Cliente"));
    btnConsultaMovCtaCorr = botao("btnConsultaMovCtaCorr", QStringLiteral("Consulta Movto. Cta.Corrente"));
    linha->setColumnStretch(6, 1);
    // The dialler comes with later work: hidden until then.
    btnBoletos->setVisible(TScreenRegistry::IsRegistered(QStringLiteral("TfrmEnviarBoleto")));
    BtnDiscador->setVisible(false);
    if (auto* layout = qobject_cast<QVBoxLayout*>(tela->KxPagDados->layout()))
        layout->insertWidget(0, pnlAcoes);

    const auto liga = [this](QPushButton* b, void (TmanCRecAcoes::*metodo)()) {
        connect(b, &QPushButton::clicked, this,
                [this, metodo] { TmanTitulo::Protegido([this, metodo] { (this->*metodo)(); }); });
    };
    liga(btnBaixaTitulo, &TmanCRecAcoes::btnBaixaTituloClick);
    liga(btnLiberarBanco, &TmanCRecAcoes::btnLiberarBancoClick);
    liga(btnProtestar, &TmanCRecAcoes::btnProtestarLiberarParaProtestoClick);
    liga(btConfBanco, &TmanCRecAcoes::btConfBancoClick);
    liga(btnConsAdiantamentos, &TmanCRecAcoes::btnConsAdiantamentosClick);
    liga(spAnaliseCredito, &TmanCRecAcoes::spAnaliseCreditoClick);
    liga(spRenegociacao, &TmanCRecAcoes::spRenegociacaoClick);
    liga(btnBoletos, &TmanCRecAcoes::btnBoletosClick);
    liga(btnData, &TmanCRecAcoes::btnDataClick);
    liga(btnConsultaMovCtaCorr, &TmanCRecAcoes::btnConsultaMovCtaCorrClick);
    connect(btnConsultaCliFor, &QPushButton::clicked, this, [this] {
        TmanTitulo::Protegido([this] { m_tela->ConsultaCliFor(QStringLiteral("CLIENTES")); });
    });
    m_tela->dbgRastreabilidade->OnDblClick = [this](TKxDbGrid*) {
        TmanTitulo::Protegido([this] { dbgDblClick(); });
    };
    m_tela->fraBaixas->OnBaixaCancelada = [this] {
        m_tela->ReabreTitulo();
        btnBaixaTitulo->setEnabled(m_tela->AcoesPermitidas());
    };
}

TmanCRecAcoes::~TmanCRecAcoes() = default;

int TmanCRecAcoes::Situacao() const
{
    TKxDataSet* q = m_tela->qCRec;
    return q->Active() && !q->IsEmpty() ? q->FieldByName(QStringLiteral("FK_SITUACAO"))->AsInteger() : 0;
}

void TmanCRecAcoes::AtualizaBotoes()
{
    const bool dados = m_tela->PaginaDadosAtual() && m_tela->qCRec->Active() && !m_tela->qCRec->IsEmpty();
    const bool permitidas = dados && m_tela->AcoesPermitidas();
    const int situacao = Situacao();
    btnBaixaTitulo->setEnabled(permitidas && m_tela->PodeBaixar() && situacao != SitCRecBaixaTotal &&
                               situacao != SitCRecRenegociado);
    const bool retorno = situacao == 2 || situacao == 4 || situacao == 5 || situacao == 6 || situacao == 7 ||
                         situacao == 8;
    btnLiberarBanco->setEnabled(permitidas && (situacao == SitCRecAberto || retorno));
    if (situacao == SitCRecAberto) {
        btnLiberarBanco->setText(QStringLiteral("&Liberar Título p/ Banco"));
        btnLiberarBanco->setToolTip(QStringLiteral("liberar título p/ banco"));
    } else if (retorno) {
        btnLiberarBanco->setText(QStringLiteral("&Retornar como Pendente"));
        btnLiberarBanco->setToolTip(QStringLiteral("retornar título como pendente"));
    }
    btnProtestar->setEnabled(permitidas && (situacao == SitCRecAberto || situacao == SitCRecLiberadoProtesto));
    if (situacao == SitCRecLiberadoProtesto) {
        btnProtestar->setText(QStringLiteral("&Protestar"));
        btnProtestar->setToolTip(QStringLiteral("Protestar Título"));
    } else {
        btnProtestar->setText(QStringLiteral("Liberar p/ Protesto"));
        btnProtestar->setToolTip(QStringLiteral("Liberar Título para Protesto"));
    }
    btConfBanco->setEnabled(permitidas && situacao != SitCRecBaixaParcial && situacao != SitCRecBaixaTotal &&
                            situacao != SitCRecRenegociado);
    btnConsAdiantamentos->setEnabled(
        dados && m_tela->qCRec->FieldByName(QStringLiteral("FK_CLIFOR"))->AsLargeInt() > 0);
    spAnaliseCredito->setEnabled(dados);
    spAnaliseCredito->setVisible(mancrecacoes::TemAcesso(QStringLiteral("actAnaliseCredito")));
    spRenegociacao->setEnabled(permitidas);
    btnBoletos->setEnabled(dados);
    btnData->setEnabled(permitidas);
    btnConsultaCliFor->setEnabled(dados);
    btnConsultaMovCtaCorr->setEnabled(dados);
}

void TmanCRecAcoes::btnBaixaTituloClick()
{
    using namespace mancrecacoes;
    if (!m_tela->TituloGravado())
        return;
    const int situacao = Situacao();
    if (situacao == SitCRecBaixaTotal || situacao == SitCRecRenegociado) {
        Mensagem(U("Liquidação total deste documento já realizada !"));
        return;
    }
    if (situacao == SitCRecCancelado) {
        Mensagem(U("Baixa Não Permitida!\r\nO Título encontra-se em situação de \"") +
                 TfinCRec::DescricaoSituacao(situacao) + QLatin1Char('"'));
        return;
    }
    if (!m_tela->PodeMudarSituacao())
        return;
    const qint64 chave = m_tela->Chave();
    bool baixou = false;
    {
        TmanCRecDocBaixa tela(m_tela);
        tela.CarregaTitulo(chave);
        tela.FK_CLIFOR->SetCaption(m_tela->FK_CliFor->Caption());
        KxExecModal(&tela);
        baixou = tela.Baixou();
    }
    m_tela->ReabreTitulo();
    Q_UNUSED(baixou);
}

void TmanCRecAcoes::btnLiberarBancoClick()
{
    using namespace mancrecacoes;
    if (!m_tela->PodeMudarSituacao())
        return;
    const int situacao = Situacao();
    if (Pergunta(situacao == SitCRecAberto ? U("Confirma \"Envio/Liberação do Título ao Banco\"?")
                                            : U("Confirma \"Retorno do Título como Pendente/Em Aberto\"?")) != IDYES)
        return;
    TfinCRec* titulo = m_tela->Titulo();
    QString rotulo;
    bool ok = false;
    TmanTitulo::MudaSituacao(
        [&] {
            switch (situacao) {
            case SitCRecAberto:
                rotulo = U("Liberação p/ Banco");
                ok = titulo->LiberaBanco();
                break;
            case SitCRecLiberadoBanco:
                rotulo = U("Estorno de Liberação ao Banco");
                ok = titulo->EstornaLiberacaoBanco();
                break;
            case SitCRecEnviadoBanco:
            case SitCRecConfirmadoBanco:
            case SitCRecBanco:
                rotulo = QStringLiteral("Estorno de Envio ao Banco");
                ok = titulo->EstornaEnvioBanco();
                break;
            case SitCRecLiberadoProtesto:
                rotulo = U("Estorno de Liberação p/ Protesto");
                ok = titulo->EstornaLiberacaoProtesto();
                break;
            case SitCRecProtestado:
                rotulo = QStringLiteral("Estorno de Protesto");
                ok = titulo->EstornaProtesto();
                break;
            default:
                break;
            }
        },
        [this] { m_tela->ReabreTitulo(); }, U("-Erro no processo de liberação deste título p/ Banco!\r\n>> "));
    // Another situation has no step here: nothing was done, nothing to say.
    if (rotulo.isEmpty())
        return;
    // The title as written, its apportionment rescaled to a value the boleto no longer holds.
    m_tela->ReabreTitulo();
    Mensagem(rotulo + (ok ? U(" Realizado(a) c/ Sucesso!") : U(" Não Realizado(a)!")));
}

void TmanCRecAcoes::btnProtestarLiberarParaProtestoClick()
{
    using namespace mancrecacoes;
    if (!m_tela->PodeMudarSituacao())
        return;
    const int situacao = Situacao();
    if (situacao != SitCRecAberto && situacao != SitCRecLiberadoProtesto)
        return;
    if (Pergunta(situacao == SitCRecAberto ? U("Confirma \"Liberação do Título p/ Protesto\"?")
                                            : U("Confirma \"Protesto do Título\" ?")) != IDYES)
        return;
    TfinCRec* titulo = m_tela->Titulo();
    QString rotulo;
    bool ok = false;
    TmanTitulo::MudaSituacao(
        [&] {
            if (situacao == SitCRecAberto) {
                rotulo = U("Liberação p/ Protesto");
                ok = titulo->LiberaParaProtesto();
            } else {
                rotulo = QStringLiteral("Protesto");
                ok = titulo->Protesta();
            }
        },
        [this] { m_tela->ReabreTitulo(); },
        U("-Erro no Processo de Protesto/Liberação para Protesto deste Título!\r\n>> "));
    m_tela->ReabreTitulo();
    Mensagem(rotulo + (ok ? U(" Realizado(a) com Sucesso!") : U(" Não Realizado(a) !")));
}

void TmanCRecAcoes::btConfBancoClick()
{
    using namespace mancrecacoes;
    if (!m_tela->PodeMudarSituacao())
        return;
    if (Pergunta(U("Confirma a mudança de status para: \"Confirmado pelo Banco\"?")) != IDYES)
        return;
    bool ok = false;
    TmanTitulo::MudaSituacao([&] { ok = m_tela->Titulo()->ConfirmaBanco(); }, [this] { m_tela->ReabreTitulo(); },
                             U("-Erro no processo de Confirmar em nome do Banco!\r\n>> "));
    m_tela->ReabreTitulo();
    Mensagem(ok ? U("Confirmação em nome do Banco Realizada com Sucesso!")
                : U("Confirmação em nome do Banco Não Realizado(a)!"));
}

void TmanCRecAcoes::btnConsAdiantamentosClick()
{
    m_tela->ConsultaAdiantamentos(QStringLiteral("C"));
}

void TmanCRecAcoes::spAnaliseCreditoClick()
{
    using namespace mancrecacoes;
    // The analysis lives with the sales screens: reached by its class name.
    const TScreenRegistry::TEntry* entrada = TScreenRegistry::Find(QStringLiteral("TfrmAnaliseCreditoNNF"));
    if (!entrada) {
        Mensagem(U("Análise de Crédito indisponível nesta instalação."));
        return;
    }
    if (!TemAcesso(QStringLiteral("actAnaliseCredito"))) {
        Mensagem(U("Atenção!\r\rO Cooperador não tem\racesso a este Formulário"));
        return;
    }
    std::unique_ptr<QWidget> tela(entrada->Create(m_tela));
    auto* form = qobject_cast<TFormPadraoGeral*>(tela.get());
    if (!form)
        return;
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->CreateForm();
    if (auto* cliente = form->findChild<TKxLocateCode*>(QStringLiteral("edtCliente")))
        cliente->SetValorCampo(m_tela->qCRec->FieldByName(QStringLiteral("FK_CLIFOR"))->AsLargeInt());
    KxExecModal(form);
}

void TmanCRecAcoes::spRenegociacaoClick()
{
    TFrmRenegociacaoCRecNNF wizard(m_tela);
    if (m_tela->qCRec->Active() && !m_tela->qCRec->IsEmpty())
        wizard.SetCliente(m_tela->qCRec->FieldByName(QStringLiteral("FK_CLIFOR"))->AsLargeInt());
    KxExecModal(&wizard);
    if (m_tela->qCRec->Active())
        m_tela->ReabreTitulo();
}

void TmanCRecAcoes::btnBoletosClick()
{
    const int situacao = Situacao();
    if (situacao != 1 && situacao != 2 && situacao != 4 && situacao != 5)
        throw EKxError(QString::fromUtf8("-Situações válidas: \"Pendente/Em aberto\", \"Liberado p/ Banco\", "
                                         "\"Enviado ao Banco\" e \"Confirmado pelo banco\"."));
    TKxDataSet* q = m_tela->qCRec;
    TfrmEnviarBoleto wizard(m_tela);
    wizard.CreateForm();
    wizard.PreparaTitulo(q->FieldByName(QStringLiteral("FK_CONTACORRENTE"))->AsLargeInt(),
                         q->FieldByName(QStringLiteral("NUMDOCTO"))->AsString(),
                         !q->FieldByName(QStringLiteral("NUMBANCARIO"))->AsString().trimmed().isEmpty());
    KxExecModal(&wizard);
}

void TmanCRecAcoes::btnDataClick()
{
    using namespace mancrecacoes;
    QDate data = GetDefaultConnection()->DATE();
    QString hora;
    if (!TfrmDataRetorno::PedeData(data, hora, U("Previsão de Recebimento"), false))
        return;
    if (Pergunta(U("Ajustar PREVISÃO DE RECEBIMENTO para [ ") + data.toString(QStringLiteral("dd/MM/yyyy")) +
                 U(" ] ?")) != IDYES)
        return;
    GravaPrevisao(data);
    m_tela->KxPageControl->setCurrentWidget(m_tela->KxPagPesquisa);
}

void TmanCRecAcoes::GravaPrevisao(const QDate& data)
{
    TKxConnection* c = GetDefaultConnection();
    TKxTransacao tx(c);
    kxsql::Exec(c, QStringLiteral("UPDATE FINCREC SET DTPREVISAOREC = :DATA WHERE PK_CREC = :TITULO"),
                {{QStringLiteral("DATA"), data}, {QStringLiteral("TITULO"), m_tela->Chave()}});
    tx.Commit();
}

void TmanCRecAcoes::btnConsultaMovCtaCorrClick()
{
    MostraMovimentos();
}

void TmanCRecAcoes::MostraMovimentos()
{
    TfrmConsultaCtaCorrNNF::Executa(m_tela->Chave(), QStringLiteral("R"), m_tela);
}

void TmanCRecAcoes::dbgDblClick()
{
    m_tela->AbreDocumentoRastreado({
        {215, "frmNotaSaida", "CONSULTANF", "actNotaSaida"},
        {210, "frmPedidoSaida", "CONSULTAPEDIDO", "actPedidoSaida"},
        {10, "ManPedido", "CONSULTANF", "ACTCOMSAIPED"},
        {20, "ManConsultaNotaFiscal", "SAIDA", "ACTCOMSAICONSNF"},
        {30, "ManConhecimentoTransporte", "CONSULTACONHECIMENTOTRANSPORTE", "ACTCOMCONHTRA"},
        {80, "manMovCtaCorr", "CONSULTAMOVCTACORR", "actFinCCorTitulos"},
        {150, "manCRec", "ConsultaCReceber", "actFinRecTitulos"},
    });
}
