#include "mancrecdocbaixa.h"

#include "baixacrechandle.h"
#include "fincrec.h"
#include "fincrecdocbaixa.h"

#include "baixacpaghandle.h"
#include "checkacess.h"
#include "cpagdao.h"
#include "erpinfo.h"
#include "fincpag.h"
#include "finlib.h"
#include "formlauncher.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxrounding.h"
#include "kxwaitsink.h"
#include "labeldbedit.h"
#include "mancalcjuros.h"
#include "manconsadiantamentos.h"
#include "runtimesession.h"
#include "sqlcomando.h"
#include "vendastovimekhandle.h"
#include "kxsql.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace mancrecdocbaixa {

QString U(const char* texto)
{
    return QString::fromUtf8(texto);
}

bool TemAcesso(const QString& apelido)
{
    TCheckAcess* acesso = CheckAcess();
    return acesso && acesso->Ativo() && acesso->TemAcesso(apelido);
}

TmanTituloDocBaixa::TDescricao Descricao()
{
    TmanTituloDocBaixa::TDescricao d;
    d.SqlFormaPagto = QStringLiteral("SELECT PK_TIPODOC, DESCRICAO, TIPO, ATIVO, FORMAPAGTO\r\nFROM FINTIPODOC\r\n"
                                     "WHERE ATIVO = 1 AND TIPO IN('A','R') AND FORMAPAGTO = 1");
    d.ChaveCompensacao = QStringLiteral("pk_cpag");
    d.SaldoCompensacao = QStringLiteral("saldoPagar");
    d.CampoData = QStringLiteral("DTRECEBIMENTO");
    d.CampoValor = QStringLiteral("VALORDOCTOREC");
    d.CampoJuros = QStringLiteral("VALORJUROSREC");
    d.CampoMulta = QStringLiteral("VALORMULTAREC");
    d.EdtSaldo = QStringLiteral("edtSaldoReceber");
    d.RotuloSaldo = U("Saldo à Receber");
    d.RotuloCliFor = QStringLiteral("Cliente");
    d.CamposListaCliFor = QStringLiteral("CLIENTE,FORNECEDOR");
    d.FiltroCliFor = QStringLiteral("( Cliente = 1 or ReceitaDespesa = 'C' )");
    d.RotuloAlterarConta = U("Alterar Conta Crédito");
    d.TextoAdiantamentos = QStringLiteral("consulta adiantamentos");
    d.TipoCliFor = QStringLiteral("C");
    d.LadoTaxa = QStringLiteral("R");
    d.TextoBaixar = QStringLiteral("&Baixar");
    d.Operacao = QStringLiteral("recebimento");
    return d;
}

}  // namespace mancrecdocbaixa

TmanCRecDocBaixa::TmanCRecDocBaixa(QWidget* parent)
    : TmanTituloDocBaixa(mancrecdocbaixa::Descricao(), parent)
{
    setObjectName(QStringLiteral("manCRecDocBaixa"));
    m_titulo = TEntidadeCustom::Create<TfinCRec>();
    Monta(m_titulo->Baixa()->DataSet(), m_titulo->DataSet());
    edtSaldoReceber = m_edtSaldo;
    VALORJUROSREC = m_juros;
    VALORMULTAREC = m_multa;
}

TmanCRecDocBaixa::~TmanCRecDocBaixa()
{
    // The title's commission base date typed here is dropped with the screen.
    if (m_titulo && m_titulo->Baixa()->DataSet()->Active())
        m_titulo->Baixa()->DataSet()->Cancel();
}

int TmanCRecDocBaixa::Executa(qint64 titulo)
{
    using namespace mancrecdocbaixa;
    {
        TEntidadeCustom::Ptr<TfinCRec> consulta = TEntidadeCustom::Create<TfinCRec>();
        if (!consulta->Load(titulo))
            throw EKxError(U("-Título de ID %1 não localizado para efetuar a baixa!").arg(titulo));
        const int situacao = consulta->DataSet()->FieldByName(QStringLiteral("FK_SITUACAO"))->AsInteger();
        if (situacao != SitCRecAberto && situacao != SitCRecBaixaParcial)
            throw EKxError(U("-A situação do Título não permite que seja baixado !"));
    }
    TmanCRecDocBaixa tela(KxMainWindow());
    tela.CarregaTitulo(titulo);
    KxExecModal(&tela);
    return tela.Baixou() ? tela.ContaBaixa() : 0;
}

TEntidadeCustom* TmanCRecDocBaixa::EntidadeTitulo() const
{
    return m_titulo.get();
}

TEntidadeCustom* TmanCRecDocBaixa::EntidadeBaixa() const
{
    return m_titulo->Baixa();
}

int TmanCRecDocBaixa::CriaDocumento(QGridLayout* grid)
{
    using namespace mancrecdocbaixa;
    DTEMISSAODOCTO = Edit(tsBaixa, QStringLiteral("DTEMISSAODOCTO"), QStringLiteral("Data Emissão Docto"),
                          QStringLiteral("DTEMISSAODOCTO"));
    CriaFormaPagto();
    NUMDOCTOREC = Edit(tsBaixa, QStringLiteral("NUMDOCTOREC"), U("Número Documento"), QStringLiteral("NUMDOCTOREC"));
    EMITENTE = Edit(tsBaixa, QStringLiteral("EMITENTE"), QStringLiteral("Cedente"), QStringLiteral("EMITENTE"));
    EMITENTE->setVisible(false);
    grid->addWidget(DTEMISSAODOCTO, 1, 0);
    grid->addWidget(FK_TIPODOC, 1, 1);
    grid->addWidget(NUMDOCTOREC, 1, 2);
    grid->addWidget(EMITENTE, 1, 3);

    DTRECEBIMENTO = m_data = Edit(tsBaixa, QStringLiteral("DTRECEBIMENTO"), QStringLiteral("Data Recebimento"),
                                  QStringLiteral("DTRECEBIMENTO"));
    VALORDOCTOREC = m_valor = Edit(tsBaixa, QStringLiteral("VALORDOCTOREC"), QStringLiteral("Valor do Recebimento"),
                                   QStringLiteral("VALORDOCTOREC"));
    edtRecebimentoLiquido = Mostra(tsBaixa, QStringLiteral("edtRecebimentoLiquido"));
    dtBasePagamentoComissao = new QLineEdit(tsBaixa);
    dtBasePagamentoComissao->setObjectName(QStringLiteral("dtBasePagamentoComissao"));
    dtBasePagamentoComissao->setInputMask(QStringLiteral("99/99/9999;_"));
    grid->addWidget(DTRECEBIMENTO, 2, 0);
    grid->addWidget(VALORDOCTOREC, 2, 1);
    Rotulado(grid, 3, 2, U("Recebimento Líquido"), edtRecebimentoLiquido);
    Rotulado(grid, 3, 3, U("Data Base Pagto. Comissão"), dtBasePagamentoComissao);
    return 5;
}

QPushButton* TmanCRecDocBaixa::CriaBotaoAcrescimos()
{
    btnRecalculaValores = new QPushButton(QStringLiteral("recalcula valores"), tsBaixa);
    btnRecalculaValores->setObjectName(QStringLiteral("btnRecalculaValores"));
    return btnRecalculaValores;
}

void TmanCRecDocBaixa::Conecta()
{
    connect(btnRecalculaValores, &QPushButton::clicked, this,
            [this] { Protegido([this] { btnRecalculaValoresClick(); }); });
    DTRECEBIMENTO->OnExit = [this](QWidget*) { Protegido([this] { DtRecebimentoExit(); }); };
    connect(dtBasePagamentoComissao, &QLineEdit::editingFinished, this,
            [this] { Protegido([this] { dtBasePagamentoComissaoExit(); }); });
}

std::unique_ptr<TKxDataSet> TmanCRecDocBaixa::ConsultaCompensacao(qint64 cliFor)
{
    const TSqlComando sql = TCPagDAO::SqlTitulos(
        {QStringLiteral("CPAG.FK_CLIFOR = :COMP_CLIFOR AND CPAG.FK_SITUACAO IN (1, 9)"),
         {{QStringLiteral("COMP_CLIFOR"), cliFor}}});
    return sql.CriaQuery();
}

bool TmanCRecDocBaixa::SaldoCompensacao(qint64 chave, TKxDecimal& saldo)
{
    TEntidadeCustom::Ptr<TfinCPag> pagar = TEntidadeCustom::Create<TfinCPag>();
    if (!pagar->Load(chave))
        return false;
    saldo = pagar->SaldoAPagar();
    return true;
}

TKxDecimal TmanCRecDocBaixa::ValorCompensacao(const TKxDecimal& valor, const TKxDecimal& deducoes,
                                              const TKxDecimal& saldo)
{
    return TBaixaCRecHandle::ValorCompensacao(valor, deducoes, saldo);
}

void TmanCRecDocBaixa::IniciaBaixa()
{
    m_titulo->Baixa()->SetTitulo(m_titulo.get());
    m_titulo->Baixa()->Insert();
}

QDate TmanCRecDocBaixa::DataInicial()
{
    return mancrecdocbaixa::TemAcesso(QStringLiteral("baixapeladatavencimento"))
               ? m_titulo->DataSet()->FieldByName(QStringLiteral("DTVENCIMENTO"))->AsDate()
               : GetDefaultConnection()->DATE();
}

TKxDecimal TmanCRecDocBaixa::SaldoTitulo()
{
    return m_titulo->SaldoAReceber();
}

TKxDecimal TmanCRecDocBaixa::JurosTitulo()
{
    return m_titulo->CalculaJuros();
}

TKxDecimal TmanCRecDocBaixa::MultaTitulo()
{
    return m_titulo->CalculaMulta();
}

TKxDecimal TmanCRecDocBaixa::LiquidoTitulo()
{
    return m_titulo->ValorLiquido();
}

void TmanCRecDocBaixa::MostraLiquidoBaixa()
{
    edtRecebimentoLiquido->setText(Formata(m_titulo->Baixa()->ValorLiquido()));
}

void TmanCRecDocBaixa::AplicaAdiantamento(const TmanConsAdiantamentos& consulta)
{
    if (consulta.SaldoSelecionado.Sign() > 0) {
        const TKxDecimal recebido = Valor("VALORDOCTOREC");
        const TKxDecimal saldo = consulta.SaldoSelecionado.Rescaled(2);
        SetaValor("VALORADIANTAMENTO", recebido < saldo ? recebido : saldo);
        m_titulo->SetCodCliFor(consulta.PkCliFor);
    }
}

void TmanCRecDocBaixa::FK_TIPODOCClick()
{
    using namespace mancrecdocbaixa;
    DTEMISSAODOCTO->SetCaption(QStringLiteral("Data Emissão Docto"));
    NUMDOCTOREC->SetCaption(U("Número Documento"));
    EMITENTE->setVisible(false);
    TKxDataSet* b = Baixa();
    const int tipo = b->FieldByName(QStringLiteral("FK_TIPODOC"))->IsNull()
                         ? 0
                         : b->FieldByName(QStringLiteral("FK_TIPODOC"))->AsInteger();
    if (tipo == 120) {
        EMITENTE->setVisible(true);
        const auto nome = kxsql::Select(GetDefaultConnection(),
                                        QStringLiteral("SELECT NOME FROM ALLCLIFOR WHERE PK_CLIFOR = :K"),
                                        {{QStringLiteral("K"),
                                          m_titulo->DataSet()->FieldByName(QStringLiteral("FK_CLIFOR"))->AsLargeInt()}});
        if (!nome.isEmpty()) {
            if (b->State() == dsBrowse)
                b->Edit();
            b->FieldByName(QStringLiteral("EMITENTE"))->SetAsString(kxsql::Text(nome[0][0]).trimmed().left(40));
        }
    } else if (tipo == 20 || tipo == 30 || tipo == 35) {
        DTEMISSAODOCTO->SetCaption(tipo == 30 ? U("Data para Depósito") : U("Data Emissão Cheque"));
        NUMDOCTOREC->SetCaption(U("Número do Cheque"));
    }
    finlib::AplicaTaxaOperadora(b, QStringLiteral("R"));
    AtualizaValores();
}

void TmanCRecDocBaixa::DtRecebimentoExit()
{
    TKxField* recebimento = Baixa()->FieldByName(QStringLiteral("DTRECEBIMENTO"));
    if (recebimento->IsNull())
        return;
    const QDate data = recebimento->AsDate();
    TKxDataSet* t = m_titulo->DataSet();
    if (t->State() == dsBrowse)
        t->Edit();
    t->FieldByName(QStringLiteral("DTBASEPAGAMENTOCOMISSAO"))->SetAsDate(data);
    t->Post();
    dtBasePagamentoComissao->setText(data.toString(QStringLiteral("dd/MM/yyyy")));
}

bool TmanCRecDocBaixa::dtBasePagamentoComissaoExit()
{
    using namespace mancrecdocbaixa;
    const QDate base = QDate::fromString(dtBasePagamentoComissao->text(), QStringLiteral("dd/MM/yyyy"));
    const QDate recebimento = Baixa()->FieldByName(QStringLiteral("DTRECEBIMENTO"))->AsDate();
    if (base.isValid() && recebimento.isValid() && base < recebimento) {
        Mensagem(U("Data para base de pagamento da comissão não pode ser inferior a data de recebimento !"));
        dtBasePagamentoComissao->setFocus();
        return false;
    }
    if (base.isValid()) {
        TKxDataSet* t = m_titulo->DataSet();
        if (t->State() == dsBrowse)
            t->Edit();
        t->FieldByName(QStringLiteral("DTBASEPAGAMENTOCOMISSAO"))->SetAsDate(base);
        t->Post();
    }
    return true;
}

void TmanCRecDocBaixa::btnRecalculaValoresClick()
{
    TKxDataSet* t = m_titulo->DataSet();
    const QString tipo =
        t->FieldByName(QStringLiteral("TIPOJUROSAPARTIR"))->AsString().trimmed() == QStringLiteral("D")
            ? QStringLiteral("D")
            : QStringLiteral("M");
    const TKxDecimal juros = CalculaJurosDlg(tipo, Decimal(t->FieldByName(QStringLiteral("PERCJUROSAPARTIR"))),
                                             GetDefaultConnection()->DATE(),
                                             t->FieldByName(QStringLiteral("DTVENCIMENTO"))->AsDate(),
                                             m_titulo->SaldoAReceber());
    SetaValor("VALORJUROSREC", RoundValue(juros));
    AtualizaValores();
}

void TmanCRecDocBaixa::btnBaixaLiquidClick()
{
    using namespace mancrecdocbaixa;
    pgc->setCurrentWidget(tsBaixa);
    m_titulo->Baixa()->ClearErrors();
    pnlBotoes->setFocus();
    if (!ValidaDados())
        return;
    const int tipo = m_titulo->Baixa()->TipoBaixa();
    if (Pergunta(tipo == 9 ? U("Confirma Baixa \"Parcial\"?") : U("Confirma Baixa \"Total\"?")) != IDYES)
        return;

    QList<TCompensacaoCRec> compensacoes;
    for (const auto& [titulo, valor] : CompensacoesSelecionadas())
        compensacoes << TCompensacaoCRec{titulo, valor};
    bool baixou = false;
    {
        TKxWaitGuard espera(QStringLiteral("Processando Baixa ..."));
        try {
            baixou = TBaixaCRecHandle::Efetua(
                m_titulo.get(), compensacoes, &TmanCRecDocBaixa::CompensaTituloPagar,
                [](qint64 origemId, qint64 titulo, bool estorno) {
                    TVendasTovimekHandle::RegistraBaixaTitulo(origemId, titulo, estorno);
                });
        } catch (const EKxAbort&) {
            throw;
        } catch (const EKxError& erro) {
            espera.Hide();
            Mensagem(U("Erro na baixa do título !\r\n>> ") + erro.Message());
            return;
        }
    }
    m_baixou = baixou;
    if (!baixou) {
        Mensagem(U("Baixa Não Realizada !"));
        return;
    }
    m_contaBaixa = Baixa()->FieldByName(QStringLiteral("FK_CONTACORRENTE"))->AsInteger();
    pnlBotoes->setEnabled(false);
    btnBaixaLiquid->setEnabled(false);
    Mensagem(U("Baixa   Realizada c/ Sucesso !"));
    accept();
}

void TmanCRecDocBaixa::CompensaTituloPagar(const TCompensacaoCRec& compensacao)
{
    using namespace mancrecdocbaixa;
    TEntidadeCustom::Ptr<TfinCPag> pagar = TEntidadeCustom::Create<TfinCPag>();
    if (!pagar->Load(compensacao.TituloPagar))
        throw EKxError(U("-Título a pagar de ID %1 não localizado para a compensação!").arg(compensacao.TituloPagar));
    TValoresBaixaCPag valores;
    valores.ValorDocto = compensacao.Valor;
    valores.OutrasDeducoes = compensacao.Valor;
    valores.DescricaoDeducoes = U("VALOR COMPENSAÇÃO");
    valores.Data = pagar->Connection()->DATE();
    valores.TipoDoc = 170;
    valores.NumDocto = QStringLiteral("Baixa p/ Compens");
    valores.Usuario = RunTimeSession()->GetERPInfo()->IdCooperador;
    valores.GeraMovimento = false;
    try {
        TBaixaCPagHandle::Baixa(pagar.get(), valores);
    } catch (const EBaixaRecusada& e) {
        throw EKxError(U("-Compensação do título a pagar não gravada:\r\n") + e.Message());
    }
}
