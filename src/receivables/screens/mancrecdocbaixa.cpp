#include "mancrecdocbaixa.h"

#include "baixacrechandle.h"
#include "fincrec.h"
#include "fincrecdocbaixa.h"

#include "checkacess.h"
#include "cpagdao.h"
#include "erpinfo.h"
#include "fechamentosistema.h"
#include "fincpag.h"
#include "fincpagdocbaixa.h"
#include "finlib.h"
#include "formlauncher.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxerrorcheck.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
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

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace mancrecdocbaixa {

QString U(const char* texto)
{
    return QString::fromUtf8(texto);
}

const QString kMascara = QStringLiteral("###,###,##0.00");

QString Formata(const TKxDecimal& valor)
{
    return FormatByMask(kMascara, valor.ToDouble());
}

bool TemAcesso(const QString& apelido)
{
    TCheckAcess* acesso = CheckAcess();
    return acesso && acesso->Ativo() && acesso->TemAcesso(apelido);
}

TKxDecimal Decimal(TKxField* campo)
{
    return campo->IsNull() ? TKxDecimal(0, 2) : campo->AsBCD();
}

// Runs a handler of a control; its failure is shown and goes no further.
template <class F>
void Protegido(F&& acao)
{
    try {
        acao();
    } catch (...) {
        KxShowError(std::current_exception());
    }
}

}  // namespace mancrecdocbaixa

TmanCRecDocBaixa::TmanCRecDocBaixa(QWidget* parent)
    : TFormPadraoGeral(parent)
{
    using namespace mancrecdocbaixa;
    setObjectName(QStringLiteral("manCRecDocBaixa"));
    SetCaption(QStringLiteral("Baixa de Título"));
    m_titulo = TEntidadeCustom::Create<TfinCRec>();
    m_dsBaixa = new TKxDataSource(this);
    m_dsBaixa->SetDataSet(m_titulo->Baixa()->DataSet());
    m_dsTitulo = new TKxDataSource(this);
    m_dsTitulo->SetDataSet(m_titulo->DataSet());

    qFormaPagto = TKxDataSet::CreateQuery(
        QStringLiteral("SELECT PK_TIPODOC, DESCRICAO, TIPO, ATIVO, FORMAPAGTO\r\nFROM FINTIPODOC\r\n"
                       "WHERE ATIVO = 1 AND TIPO IN('A','R') AND FORMAPAGTO = 1"),
        this);
    auto* dsFormaPagto = new TKxDataSource(this);
    dsFormaPagto->SetDataSet(qFormaPagto);

    cdsCompensacao = new TKxDataSet(this);
    const auto campo = [this](const char* nome, TFieldType tipo, int tamanho) {
        TKxFieldDef def;
        def.Name = QString::fromLatin1(nome);
        def.DataType = tipo;
        def.Size = tamanho;
        if (tipo == ftBCD) {
            def.Precision = 15;
            def.Size = 2;
        }
        cdsCompensacao->FieldDefs().append(def);
    };
    campo("pk_cpag", ftInteger, 0);
    campo("titulo", ftString, 15);
    campo("dtvencto", ftTimeStamp, 0);
    campo("saldoPagar", ftBCD, 2);
    campo("abatidoBaixa", ftBCD, 2);
    campo("situacao", ftString, 40);
    dsCompensacao = new TKxDataSource(this);
    dsCompensacao->SetDataSet(cdsCompensacao);

    auto edit = [this](QWidget* pai, const char* nome, const QString& caption, const char* campo) {
        auto* e = new TLabelDBEdit(pai);
        e->setObjectName(QString::fromLatin1(nome));
        e->SetCaption(caption);
        e->SetDataSource(m_dsBaixa);
        e->SetDataField(QString::fromLatin1(campo));
        return e;
    };
    auto mostra = [](QWidget* pai, const char* nome) {
        auto* e = new QLineEdit(pai);
        e->setObjectName(QString::fromLatin1(nome));
        e->setReadOnly(true);
        return e;
    };
    auto rotulado = [](QGridLayout* grid, int linha, int coluna, const QString& caption, QWidget* w) {
        grid->addWidget(new QLabel(caption, w->parentWidget()), linha, coluna);
        grid->addWidget(w, linha + 1, coluna);
    };

    auto* layout = new QVBoxLayout(this);
    auto* cabecalho = new QWidget(this);
    auto* gridCab = new QGridLayout(cabecalho);
    edtTitulo = mostra(cabecalho, "edtTitulo");
    edtVencimento = mostra(cabecalho, "edtVencimento");
    edtValorTitulo = mostra(cabecalho, "edtValorTitulo");
    edtValorLiquidoTitulo = mostra(cabecalho, "edtValorLiquidoTitulo");
    edtSaldoReceber = mostra(cabecalho, "edtSaldoReceber");
    rotulado(gridCab, 0, 0, U("Título"), edtTitulo);
    rotulado(gridCab, 0, 1, U("Dt. Vencimento"), edtVencimento);
    rotulado(gridCab, 0, 2, U("Valor Título"), edtValorTitulo);
    rotulado(gridCab, 0, 3, U("Valor Líquido Título"), edtValorLiquidoTitulo);
    rotulado(gridCab, 0, 4, U("Saldo à Receber"), edtSaldoReceber);
    FK_CLIFOR = new TKxLocateCode(cabecalho);
    FK_CLIFOR->setObjectName(QStringLiteral("FK_CLIFOR"));
    FK_CLIFOR->SetCaption(QStringLiteral("Cliente"));
    FK_CLIFOR->LocateTable = QStringLiteral("AllCliFor");
    FK_CLIFOR->SetLocateKeyField(QStringLiteral("PK_CLIFOR"));
    FK_CLIFOR->SetLocateSearchFields(QStringLiteral("Nome"));
    FK_CLIFOR->LocateListFields = QStringLiteral("CLIENTE,FORNECEDOR");
    FK_CLIFOR->SetLocateWhere(QStringLiteral("( Cliente = 1 or ReceitaDespesa = 'C' )"));
    FK_CLIFOR->SetDataSource(m_dsTitulo);
    FK_CLIFOR->SetDataField(QStringLiteral("FK_CLIFOR"));
    FK_CLIFOR->setEnabled(false);
    gridCab->addWidget(FK_CLIFOR, 2, 0, 1, 5);
    layout->addWidget(cabecalho);

    pgc = new QTabWidget(this);
    pgc->setObjectName(QStringLiteral("pgc"));
    tsBaixa = new QWidget(pgc);
    tsObservacoes = new QWidget(pgc);
    tsCompensacao = new QWidget(pgc);
    pgc->addTab(tsBaixa, QStringLiteral("Baixa"));
    pgc->addTab(tsObservacoes, U("&Observações"));
    pgc->addTab(tsCompensacao, U("Compensação"));
    layout->addWidget(pgc, 1);

    auto* grid = new QGridLayout(tsBaixa);
    ChkAlterarConta = new QCheckBox(U("Alterar Conta Crédito"), tsBaixa);
    ChkAlterarConta->setObjectName(QStringLiteral("ChkAlterarConta"));
    FK_ContaCorrente = new TKxLocateCode(tsBaixa);
    FK_ContaCorrente->setObjectName(QStringLiteral("FK_ContaCorrente"));
    FK_ContaCorrente->SetCaption(QStringLiteral("Conta Corrente"));
    FK_ContaCorrente->LocateTable = QStringLiteral("ViewAllContaCorrente");
    FK_ContaCorrente->SetLocateKeyField(QStringLiteral("PK_CONTACORRENTE"));
    FK_ContaCorrente->SetLocateSearchFields(QStringLiteral("Conta"));
    FK_ContaCorrente->SetDataSource(m_dsBaixa);
    FK_ContaCorrente->SetDataField(QStringLiteral("FK_CONTACORRENTE"));
    FK_ContaCorrente->setEnabled(false);
    grid->addWidget(ChkAlterarConta, 0, 0);
    grid->addWidget(FK_ContaCorrente, 0, 1, 1, 3);

    DTEMISSAODOCTO = edit(tsBaixa, "DTEMISSAODOCTO", QStringLiteral("Data Emissão Docto"), "DTEMISSAODOCTO");
    FK_TIPODOC = new TLabelDBLookupCmb(tsBaixa);
    FK_TIPODOC->setObjectName(QStringLiteral("FK_TIPODOC"));
    FK_TIPODOC->SetCaption(QStringLiteral("Forma de Pagamento"));
    FK_TIPODOC->KeyField = QStringLiteral("PK_TIPODOC");
    FK_TIPODOC->ListField = QStringLiteral("DESCRICAO");
    FK_TIPODOC->SetListSource(dsFormaPagto);
    FK_TIPODOC->SetDataSource(m_dsBaixa);
    FK_TIPODOC->SetDataField(QStringLiteral("FK_TIPODOC"));
    NUMDOCTOREC = edit(tsBaixa, "NUMDOCTOREC", U("Número Documento"), "NUMDOCTOREC");
    EMITENTE = edit(tsBaixa, "EMITENTE", QStringLiteral("Cedente"), "EMITENTE");
    EMITENTE->setVisible(false);
    grid->addWidget(DTEMISSAODOCTO, 1, 0);
    grid->addWidget(FK_TIPODOC, 1, 1);
    grid->addWidget(NUMDOCTOREC, 1, 2);
    grid->addWidget(EMITENTE, 1, 3);

    DTRECEBIMENTO = edit(tsBaixa, "DTRECEBIMENTO", QStringLiteral("Data Recebimento"), "DTRECEBIMENTO");
    VALORDOCTOREC = edit(tsBaixa, "VALORDOCTOREC", QStringLiteral("Valor do Recebimento"), "VALORDOCTOREC");
    edtRecebimentoLiquido = mostra(tsBaixa, "edtRecebimentoLiquido");
    dtBasePagamentoComissao = new QLineEdit(tsBaixa);
    dtBasePagamentoComissao->setObjectName(QStringLiteral("dtBasePagamentoComissao"));
    dtBasePagamentoComissao->setInputMask(QStringLiteral("99/99/9999;_"));
    grid->addWidget(DTRECEBIMENTO, 2, 0);
    grid->addWidget(VALORDOCTOREC, 2, 1);
    rotulado(grid, 3, 2, U("Recebimento Líquido"), edtRecebimentoLiquido);
    rotulado(grid, 3, 3, U("Data Base Pagto. Comissão"), dtBasePagamentoComissao);

    VALORABATIMENTO = edit(tsBaixa, "VALORABATIMENTO", QStringLiteral("Abatimento"), "VALORABATIMENTO");
    VALOROUTRASDEDUC = edit(tsBaixa, "VALOROUTRASDEDUC", U("Outras Deduções"), "VALOROUTRASDEDUC");
    VALORADIANTAMENTO = edit(tsBaixa, "VALORADIANTAMENTO", QStringLiteral("Valor Adiantamento"), "VALORADIANTAMENTO");
    VALORDESCONTO = edit(tsBaixa, "VALORDESCONTO", QStringLiteral("Valor Desconto"), "VALORDESCONTO");
    DESCRICAODEDUC = edit(tsBaixa, "DESCRICAODEDUC", U("Descrição das Deduções"), "DESCRICAODEDUC");
    btnConsAdiantamentos = new QPushButton(QStringLiteral("consulta adiantamentos"), tsBaixa);
    btnConsAdiantamentos->setObjectName(QStringLiteral("btnConsAdiantamentos"));
    grid->addWidget(VALORABATIMENTO, 5, 0);
    grid->addWidget(VALOROUTRASDEDUC, 5, 1);
    grid->addWidget(VALORADIANTAMENTO, 5, 2);
    grid->addWidget(btnConsAdiantamentos, 5, 3);
    grid->addWidget(VALORDESCONTO, 6, 0);
    grid->addWidget(DESCRICAODEDUC, 6, 1, 1, 3);

    VALORJUROSREC = edit(tsBaixa, "VALORJUROSREC", QStringLiteral("Juros Pagos"), "VALORJUROSREC");
    VALORMULTAREC = edit(tsBaixa, "VALORMULTAREC", QStringLiteral("Multa Paga"), "VALORMULTAREC");
    VALOROUTROSACRES = edit(tsBaixa, "VALOROUTROSACRES", U("Outros Acréscimos"), "VALOROUTROSACRES");
    DESCRICAOACRES = edit(tsBaixa, "DESCRICAOACRES", U("Descrição dos Acréscimos"), "DESCRICAOACRES");
    btnRecalculaValores = new QPushButton(QStringLiteral("recalcula valores"), tsBaixa);
    btnRecalculaValores->setObjectName(QStringLiteral("btnRecalculaValores"));
    grid->addWidget(VALORJUROSREC, 7, 0);
    grid->addWidget(VALORMULTAREC, 7, 1);
    grid->addWidget(VALOROUTROSACRES, 7, 2);
    grid->addWidget(btnRecalculaValores, 7, 3);
    grid->addWidget(DESCRICAOACRES, 8, 0, 1, 4);
    grid->setRowStretch(9, 1);

    auto* obs = new QVBoxLayout(tsObservacoes);
    OBSERVACAO = new TLabelDBMemo(tsObservacoes);
    OBSERVACAO->setObjectName(QStringLiteral("OBSERVACAO"));
    OBSERVACAO->SetDataSource(m_dsBaixa);
    OBSERVACAO->SetDataField(QStringLiteral("OBSERVACAO"));
    obs->addWidget(OBSERVACAO);

    auto* comp = new QVBoxLayout(tsCompensacao);
    dbgCompensacao = new TKxDbGrid(tsCompensacao);
    dbgCompensacao->setObjectName(QStringLiteral("dbgCompensacao"));
    dbgCompensacao->SetCheckField(true);
    dbgCompensacao->SetDataSource(dsCompensacao);
    auto* botoesComp = new QHBoxLayout;
    btnMarcarTodos = new QPushButton(QStringLiteral("&Marcar Todos"), tsCompensacao);
    btnDesmarcarTodos = new QPushButton(QStringLiteral("&Desmarcar Todos"), tsCompensacao);
    lblTotaisCompensacao = new QLabel(tsCompensacao);
    lblTotaisCompensacao->setObjectName(QStringLiteral("lblTotaisCompensacao"));
    botoesComp->addWidget(btnMarcarTodos);
    botoesComp->addWidget(btnDesmarcarTodos);
    botoesComp->addWidget(lblTotaisCompensacao, 1);
    comp->addWidget(dbgCompensacao, 1);
    comp->addLayout(botoesComp);

    pnlBotoes = new QWidget(this);
    pnlBotoes->setObjectName(QStringLiteral("pnlBotoes"));
    pnlBotoes->setFocusPolicy(Qt::StrongFocus);
    auto* botoes = new QHBoxLayout(pnlBotoes);
    btnBaixaLiquid = new QPushButton(QStringLiteral("&Baixar"), pnlBotoes);
    btnBaixaLiquid->setObjectName(QStringLiteral("btnBaixaLiquid"));
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), pnlBotoes);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    botoes->addStretch(1);
    botoes->addWidget(btnBaixaLiquid);
    botoes->addWidget(btnCancelar);
    layout->addWidget(pnlBotoes);

    connect(btnBaixaLiquid, &QPushButton::clicked, this, [this] { Protegido([this] { btnBaixaLiquidClick(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { reject(); });
    connect(btnConsAdiantamentos, &QPushButton::clicked, this,
            [this] { Protegido([this] { btnConsAdiantamentosClick(); }); });
    connect(btnRecalculaValores, &QPushButton::clicked, this,
            [this] { Protegido([this] { btnRecalculaValoresClick(); }); });
    connect(ChkAlterarConta, &QCheckBox::toggled, this, [this] { ChkAlterarContaClick(); });
    connect(btnMarcarTodos, &QPushButton::clicked, this, [this] { Protegido([this] { btnMarcarTodosClick(); }); });
    connect(btnDesmarcarTodos, &QPushButton::clicked, this,
            [this] { Protegido([this] { btnDesmarcarTodosClick(); }); });
    dbgCompensacao->OnAfterSelect = [this](TKxDbGrid* grid) {
        if (!m_marcando)
            Protegido([this, grid] { MarcaCompensacao(grid->GetRowSelected()); });
    };
    FK_TIPODOC->OnExit = [this](QWidget*) { Protegido([this] { FK_TIPODOCClick(); }); };
    VALORDOCTOREC->OnExit = [this](QWidget*) { Protegido([this] { ValorDoctoRecExit(); }); };
    DTRECEBIMENTO->OnExit = [this](QWidget*) { Protegido([this] { DtRecebimentoExit(); }); };
    for (TLabelDBEdit* e : {VALORABATIMENTO, VALOROUTRASDEDUC, VALORADIANTAMENTO, VALORDESCONTO, VALORJUROSREC,
                            VALORMULTAREC, VALOROUTROSACRES})
        e->OnExit = [this](QWidget*) { Protegido([this] { ValorDescontoRecExit(); }); };
    connect(dtBasePagamentoComissao, &QLineEdit::editingFinished, this,
            [this] { Protegido([this] { dtBasePagamentoComissaoExit(); }); });
    qFormaPagto->Open();
    FK_TIPODOC->ReloadList();
}

TmanCRecDocBaixa::~TmanCRecDocBaixa()
{
    // The title's commission base date typed here is dropped with the screen.
    if (m_titulo && m_titulo->Baixa()->DataSet()->Active())
        m_titulo->Baixa()->DataSet()->Cancel();
}

TKxDataSet* TmanCRecDocBaixa::Baixa() const
{
    return m_titulo->Baixa()->DataSet();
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

void TmanCRecDocBaixa::CarregaTitulo(qint64 titulo)
{
    using namespace mancrecdocbaixa;
    m_chave = titulo;
    try {
        m_titulo->Load(titulo);
    } catch (const EKxError& erro) {
        Mensagem(U("Erro na pesquisa do Título correspondente a Baixa !\r\n>> ") + erro.Message());
    }
    m_aberto = false;
}

TKxDecimal TmanCRecDocBaixa::Valor(const char* campo) const
{
    return mancrecdocbaixa::Decimal(Baixa()->FieldByName(QString::fromLatin1(campo)));
}

void TmanCRecDocBaixa::SetaValor(const char* campo, const TKxDecimal& valor)
{
    TKxDataSet* b = Baixa();
    if (b->State() == dsBrowse)
        b->Edit();
    b->FieldByName(QString::fromLatin1(campo))->SetAsBCD(valor);
}

void TmanCRecDocBaixa::FormShow()
{
    using namespace mancrecdocbaixa;
    TFormPadraoGeral::FormShow();
    if (m_aberto)
        return;
    m_aberto = true;
    m_selecionados.clear();
    TKxDataSet* t = m_titulo->DataSet();
    const qint64 cliente = t->FieldByName(QStringLiteral("FK_CLIFOR"))->AsLargeInt();
    const auto parte = kxsql::Select(GetDefaultConnection(),
                                     QStringLiteral("SELECT CLIENTE, FORNECEDOR FROM ALLCLIFOR WHERE PK_CLIFOR = :K"),
                                     {{QStringLiteral("K"), cliente}});
    const bool ambos = !parte.isEmpty() && kxsql::Text(parte[0][0]).trimmed() == QStringLiteral("1") &&
                       kxsql::Text(parte[0][1]).trimmed() == QStringLiteral("1");
    pgc->setTabVisible(pgc->indexOf(tsCompensacao), ambos);
    CarregaCompensacao();
    NovaBaixa();
    const bool semConta = Baixa()->FieldByName(QStringLiteral("FK_CONTACORRENTE"))->IsNull();
    FK_ContaCorrente->setEnabled(semConta);
    edtTitulo->setText(t->FieldByName(QStringLiteral("NUMDOCTO"))->AsString().trimmed());
    edtVencimento->setText(t->FieldByName(QStringLiteral("DTVENCIMENTO"))->AsDate().toString(QStringLiteral("dd/MM/yyyy")));
    edtValorTitulo->setText(Formata(Decimal(t->FieldByName(QStringLiteral("VALORPARCELA")))));
    AtualizaValores();
    AtualizaTotaisCompensacao();
    DTRECEBIMENTO->setFocus();
}

void TmanCRecDocBaixa::CarregaCompensacao()
{
    cdsCompensacao->Close();
    cdsCompensacao->CreateDataSet();
    const qint64 cliente = m_titulo->DataSet()->FieldByName(QStringLiteral("FK_CLIFOR"))->AsLargeInt();
    const TSqlComando sql = TCPagDAO::SqlTitulos(
        {QStringLiteral("CPAG.FK_CLIFOR = :COMP_CLIFOR AND CPAG.FK_SITUACAO IN (1, 9)"),
         {{QStringLiteral("COMP_CLIFOR"), cliente}}});
    std::unique_ptr<TKxDataSet> titulos = sql.CriaQuery();
    titulos->Open();
    for (titulos->First(); !titulos->Eof(); titulos->Next()) {
        const qint64 chave = titulos->FieldByName(QStringLiteral("ID"))->AsLargeInt();
        TEntidadeCustom::Ptr<TfinCPag> pagar = TEntidadeCustom::Create<TfinCPag>();
        if (!pagar->Load(chave))
            continue;
        cdsCompensacao->Append();
        cdsCompensacao->FieldByName(QStringLiteral("pk_cpag"))->SetAsLargeInt(chave);
        cdsCompensacao->FieldByName(QStringLiteral("titulo"))
            ->SetAsString(titulos->FieldByName(QStringLiteral("Documento"))->AsString().trimmed().left(15));
        if (TKxField* venc = titulos->FieldByName(QStringLiteral("Data Vencimento")); !venc->IsNull())
            cdsCompensacao->FieldByName(QStringLiteral("dtvencto"))->SetAsDate(venc->AsDate());
        cdsCompensacao->FieldByName(QStringLiteral("saldoPagar"))->SetAsBCD(pagar->SaldoAPagar().Rescaled(2));
        cdsCompensacao->FieldByName(QStringLiteral("situacao"))
            ->SetAsString(titulos->FieldByName(QString::fromUtf8("Situação"))->AsString().trimmed().left(40));
        cdsCompensacao->Post();
    }
    cdsCompensacao->SetIndexFieldNames(QStringLiteral("dtvencto"));
    cdsCompensacao->First();
}

void TmanCRecDocBaixa::NovaBaixa()
{
    using namespace mancrecdocbaixa;
    TKxDataSet* t = m_titulo->DataSet();
    TKxDataSet* b = Baixa();
    if (b->State() == dsInsert)
        b->Cancel();
    m_titulo->Baixa()->SetTitulo(m_titulo.get());
    m_titulo->Baixa()->Insert();
    TKxConnection* c = GetDefaultConnection();
    const QDate recebimento = TemAcesso(QStringLiteral("baixapeladatavencimento"))
                                  ? t->FieldByName(QStringLiteral("DTVENCIMENTO"))->AsDate()
                                  : c->DATE();
    b->FieldByName(QStringLiteral("DTRECEBIMENTO"))->SetAsDate(recebimento);
    b->FieldByName(QStringLiteral("FK_USUARIOS"))->SetAsInteger(RunTimeSession()->GetERPInfo()->IdCooperador);
    if (TKxField* conta = t->FieldByName(QStringLiteral("FK_CONTACORRENTE")); !conta->IsNull())
        b->FieldByName(QStringLiteral("FK_CONTACORRENTE"))->SetAsLargeInt(conta->AsLargeInt());
    b->FieldByName(QStringLiteral("VALORDOCTOREC"))->SetAsBCD(m_titulo->SaldoAReceber());
    b->FieldByName(QStringLiteral("VALORJUROSREC"))->SetAsBCD(m_titulo->CalculaJuros());
    b->FieldByName(QStringLiteral("VALORMULTAREC"))->SetAsBCD(m_titulo->CalculaMulta());
}

void TmanCRecDocBaixa::AtualizaValores()
{
    using namespace mancrecdocbaixa;
    edtValorLiquidoTitulo->setText(Formata(m_titulo->ValorLiquido()));
    edtSaldoReceber->setText(Formata(m_titulo->SaldoAReceber()));
    edtRecebimentoLiquido->setText(Formata(m_titulo->Baixa()->ValorLiquido()));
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

void TmanCRecDocBaixa::ValorDoctoRecExit()
{
    finlib::AplicaTaxaOperadora(Baixa(), QStringLiteral("R"));
    AtualizaValores();
}

void TmanCRecDocBaixa::ValorDescontoRecExit()
{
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
    const TKxDecimal juros = CalculaJurosDlg(tipo, mancrecdocbaixa::Decimal(t->FieldByName(QStringLiteral("PERCJUROSAPARTIR"))),
                                             GetDefaultConnection()->DATE(),
                                             t->FieldByName(QStringLiteral("DTVENCIMENTO"))->AsDate(),
                                             m_titulo->SaldoAReceber());
    SetaValor("VALORJUROSREC", RoundValue(juros));
    AtualizaValores();
}

void TmanCRecDocBaixa::btnConsAdiantamentosClick()
{
    TKxDataSet* t = m_titulo->DataSet();
    TmanConsAdiantamentos consulta(this);
    consulta.PkCliFor = t->FieldByName(QStringLiteral("FK_CLIFOR"))->AsLargeInt();
    consulta.TipoCliFor = QStringLiteral("C");
    KxExecModal(&consulta);
    if (consulta.SaldoSelecionado.Sign() > 0) {
        const TKxDecimal recebido = Valor("VALORDOCTOREC");
        const TKxDecimal saldo = consulta.SaldoSelecionado.Rescaled(2);
        SetaValor("VALORADIANTAMENTO", recebido < saldo ? recebido : saldo);
        m_titulo->SetCodCliFor(consulta.PkCliFor);
    }
    AtualizaValores();
}

void TmanCRecDocBaixa::ChkAlterarContaClick()
{
    FK_ContaCorrente->setEnabled(ChkAlterarConta->isChecked());
    if (ChkAlterarConta->isChecked()) {
        FK_ContaCorrente->SetLocateWhere(QStringLiteral("ATIVO = '1' and FK_Empresas = %1")
                                             .arg(RunTimeSession()->GetERPInfo()->IdEmpresa));
        FK_ContaCorrente->setFocus();
    }
}

void TmanCRecDocBaixa::MarcaCompensacao(bool selecionar)
{
    TrataLinha(selecionar);
    AtualizaFormaCompensacao();
    AtualizaTotaisCompensacao();
}

void TmanCRecDocBaixa::MarcaTodos(bool selecionar)
{
    if (cdsCompensacao->IsEmpty())
        return;
    m_marcando = true;
    const TKxBookmark atual = cdsCompensacao->GetBookmark();
    try {
        for (cdsCompensacao->First(); !cdsCompensacao->Eof(); cdsCompensacao->Next())
            TrataLinha(selecionar);
    } catch (...) {
        m_marcando = false;
        cdsCompensacao->GotoBookmark(atual);
        throw;
    }
    cdsCompensacao->GotoBookmark(atual);
    m_marcando = false;
    AtualizaFormaCompensacao();
    AtualizaTotaisCompensacao();
}

void TmanCRecDocBaixa::TrataLinha(bool selecionar)
{
    using namespace mancrecdocbaixa;
    if (cdsCompensacao->IsEmpty())
        return;
    const QString chave = cdsCompensacao->FieldByName(QStringLiteral("pk_cpag"))->AsString();
    const bool marcada = m_selecionados.contains(chave);
    if (selecionar && !marcada) {
        const TKxDecimal valor = TBaixaCRecHandle::ValorCompensacao(
            Valor("VALORDOCTOREC"), Valor("VALOROUTRASDEDUC"),
            Decimal(cdsCompensacao->FieldByName(QStringLiteral("saldoPagar"))));
        if (valor.Sign() <= 0) {
            // Nothing of the receipt is left to offset: the row stays unselected.
            dbgCompensacao->SetRowSelected(false);
            Mensagem(U("-Não há valor do recebimento a compensar com o título \"%1\": as deduções já "
                       "alcançam o valor do recebimento.")
                         .arg(cdsCompensacao->FieldByName(QStringLiteral("titulo"))->AsString().trimmed()));
            return;
        }
        m_selecionados << chave;
        cdsCompensacao->Edit();
        cdsCompensacao->FieldByName(QStringLiteral("abatidoBaixa"))->SetAsBCD(valor);
        cdsCompensacao->Post();
        if (m_selecionados.size() == 1) {
            SetaValor("VALOROUTRASDEDUC", TKxDecimal(0, 2));
            Baixa()->FieldByName(QStringLiteral("DESCRICAODEDUC"))->SetAsString(U("COMPENSAÇÃO DE TÍTULOS"));
        }
        SetaValor("VALOROUTRASDEDUC", Valor("VALOROUTRASDEDUC") + valor);
        dbgCompensacao->SetRowSelected(true);
    } else if (!selecionar && marcada) {
        m_selecionados.removeAll(chave);
        SetaValor("VALOROUTRASDEDUC",
                  Valor("VALOROUTRASDEDUC") - Decimal(cdsCompensacao->FieldByName(QStringLiteral("abatidoBaixa"))));
        cdsCompensacao->Edit();
        cdsCompensacao->FieldByName(QStringLiteral("abatidoBaixa"))->SetAsBCD(TKxDecimal(0, 2));
        cdsCompensacao->Post();
        if (m_selecionados.isEmpty())
            Baixa()->FieldByName(QStringLiteral("DESCRICAODEDUC"))->Clear();
        dbgCompensacao->SetRowSelected(false);
    }
}

void TmanCRecDocBaixa::AtualizaTotaisCompensacao()
{
    using namespace mancrecdocbaixa;
    lblTotaisCompensacao->setText(QStringLiteral("Qtd. Títulos selecionados ") +
                                  QString::number(m_selecionados.size()) + QStringLiteral("   Total Compensado R$ ") +
                                  Formata(Valor("VALOROUTRASDEDUC")));
    AtualizaValores();
}

void TmanCRecDocBaixa::AtualizaFormaCompensacao()
{
    TKxDataSet* b = Baixa();
    if (!b->Active() || b->IsEmpty())
        return;
    if (b->State() == dsBrowse)
        b->Edit();
    if (m_selecionados.isEmpty())
        b->FieldByName(QStringLiteral("FK_TIPODOC"))->Clear();
    else
        b->FieldByName(QStringLiteral("FK_TIPODOC"))->SetAsInteger(170);
}

bool TmanCRecDocBaixa::ValidaDados()
{
    using namespace mancrecdocbaixa;
    TfinCRecDocBaixa* baixa = m_titulo->Baixa();
    baixa->ClearErrors();
    if (!baixa->ValidateRecord() && !CheckErrorList(baixa->Errors(), this, m_dsBaixa))
        return false;
    TFechamentoSistema fechamento;
    const QDate ultimo = fechamento.UltimoFechamento();
    const QDate recebimento = Baixa()->FieldByName(QStringLiteral("DTRECEBIMENTO"))->AsDate();
    if (ultimo.isValid() && recebimento.isValid() && ultimo >= recebimento)
        throw EKxError(U("-Não é possível fazer a baixa com esta data de \rrecebimento. A data de fechamento do "
                         "sistema é ") +
                       ultimo.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char('.'));
    return true;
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
    if (pgc->isTabVisible(pgc->indexOf(tsCompensacao)) && !cdsCompensacao->IsEmpty()) {
        const TKxBookmark atual = cdsCompensacao->GetBookmark();
        for (cdsCompensacao->First(); !cdsCompensacao->Eof(); cdsCompensacao->Next())
            if (m_selecionados.contains(cdsCompensacao->FieldByName(QStringLiteral("pk_cpag"))->AsString()))
                compensacoes << TCompensacaoCRec{cdsCompensacao->FieldByName(QStringLiteral("pk_cpag"))->AsLargeInt(),
                                                 Decimal(cdsCompensacao->FieldByName(QStringLiteral("abatidoBaixa")))};
        cdsCompensacao->GotoBookmark(atual);
    }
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
    TKxConnection* c = pagar->Connection();
    TfinCPagDocBaixa* baixa = pagar->DocBaixa();
    baixa->SetTitulo(pagar.get());
    baixa->Insert();
    TKxDataSet* b = baixa->DataSet();
    b->FieldByName(QStringLiteral("VALORDOCTOPAG"))->SetAsBCD(compensacao.Valor);
    b->FieldByName(QStringLiteral("VALOROUTRASDEDUC"))->SetAsBCD(compensacao.Valor);
    b->FieldByName(QStringLiteral("DESCRICAODEDUC"))->SetAsString(U("VALOR COMPENSAÇÃO"));
    b->FieldByName(QStringLiteral("DTPAGAMENTO"))->SetAsDate(c->DATE());
    b->FieldByName(QStringLiteral("FK_TIPODOC"))->SetAsInteger(170);
    b->FieldByName(QStringLiteral("NUMDOCTOPAG"))->SetAsString(QStringLiteral("Baixa p/ Compens"));
    if (TKxField* conta = pagar->DataSet()->FieldByName(QStringLiteral("FK_CONTACORRENTE")); !conta->IsNull())
        b->FieldByName(QStringLiteral("FK_CONTACORRENTE"))->SetAsLargeInt(conta->AsLargeInt());
    b->FieldByName(QStringLiteral("FK_USUARIOS"))->SetAsInteger(RunTimeSession()->GetERPInfo()->IdCooperador);
    if (!baixa->Save())
        throw EKxError(U("-Compensação do título a pagar não gravada:\r\n") + baixa->ErrorText());
    pagar->EfetuaBaixa(false, nullptr);
}
