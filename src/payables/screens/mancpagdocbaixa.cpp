#include "mancpagdocbaixa.h"

#include "baixacpaghandle.h"
#include "chequebaixa.h"
#include "printcheque.h"
#include "fincpag.h"
#include "fincpagdocbaixa.h"

#include "checkacess.h"
#include "crecdao.h"
#include "dmtools.h"
#include "erpinfo.h"
#include "fechamentosistema.h"
#include "fincrec.h"
#include "finlib.h"
#include "formlauncher.h"
#include "grxmlprop.h"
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
#include "kxsql.h"
#include "kxwaitsink.h"
#include "labeldbedit.h"
#include "manconsadiantamentos.h"
#include "runtimesession.h"
#include "sqlcomando.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace mancpagdocbaixa {

QString U(const char* texto)
{
    return QString::fromUtf8(texto);
}

QString Formata(const TKxDecimal& valor)
{
    return FormatByMask(QStringLiteral("###,###,##0.00"), valor.ToDouble());
}

TKxDecimal Decimal(TKxField* campo)
{
    return !campo || campo->IsNull() ? TKxDecimal(0, 2) : campo->AsBCD();
}

// Paid by cheque or borderô: the write-off waits for the document, whose
// number and date come with it.
bool FormaComDocumento(int tipo)
{
    return tipo == 20 || tipo == 30 || tipo == 35 || tipo == 125;
}

template <class F>
void Protegido(F&& acao)
{
    try {
        acao();
    } catch (const EKxAbort&) {
    } catch (...) {
        KxShowError(std::current_exception());
    }
}

}  // namespace mancpagdocbaixa

TmanCPagDocBaixa::TmanCPagDocBaixa(QWidget* parent)
    : TFormPadraoGeral(parent)
{
    using namespace mancpagdocbaixa;
    setObjectName(QStringLiteral("manCPagDocBaixa"));
    SetCaption(QStringLiteral("Baixa de Título"));
    m_titulo = TEntidadeCustom::Create<TfinCPag>();
    m_dsBaixa = new TKxDataSource(this);
    m_dsBaixa->SetDataSet(m_titulo->DocBaixa()->DataSet());
    m_dsTitulo = new TKxDataSource(this);
    m_dsTitulo->SetDataSet(m_titulo->DataSet());

    qFormaPagto = TKxDataSet::CreateQuery(
        QStringLiteral("SELECT PK_TIPODOC, DESCRICAO, TIPO, ATIVO, FORMAPAGTO FROM FINTIPODOC "
                       "WHERE ATIVO = 1 AND TIPO IN ('A','P') AND FORMAPAGTO = 1"),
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
    campo("pk_crec", ftInteger, 0);
    campo("titulo", ftString, 15);
    campo("dtvencto", ftTimeStamp, 0);
    campo("saldoReceber", ftBCD, 2);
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
    edtPrevisao = mostra(cabecalho, "edtPrevisao");
    edtValorTitulo = mostra(cabecalho, "edtValorTitulo");
    edtValorLiquidoTitulo = mostra(cabecalho, "edtValorLiquidoTitulo");
    edtSaldoPagar = mostra(cabecalho, "edtSaldoPagar");
    rotulado(gridCab, 0, 0, U("Título"), edtTitulo);
    rotulado(gridCab, 0, 1, U("Dt. Vencimento"), edtVencimento);
    rotulado(gridCab, 0, 2, U("Previsão Pagto."), edtPrevisao);
    rotulado(gridCab, 0, 3, U("Valor Título"), edtValorTitulo);
    rotulado(gridCab, 0, 4, U("Valor Líquido Título"), edtValorLiquidoTitulo);
    rotulado(gridCab, 0, 5, U("Saldo à Pagar"), edtSaldoPagar);
    FK_CLIFOR = new TKxLocateCode(cabecalho);
    FK_CLIFOR->setObjectName(QStringLiteral("FK_CLIFOR"));
    FK_CLIFOR->SetCaption(QStringLiteral("Fornecedor"));
    FK_CLIFOR->LocateTable = QStringLiteral("AllCliFor");
    FK_CLIFOR->SetLocateKeyField(QStringLiteral("PK_CLIFOR"));
    FK_CLIFOR->SetLocateSearchFields(QStringLiteral("Nome"));
    FK_CLIFOR->SetLocateWhere(QStringLiteral("( Fornecedor = 1 or ReceitaDespesa = 'D' )"));
    FK_CLIFOR->SetDataSource(m_dsTitulo);
    FK_CLIFOR->SetDataField(QStringLiteral("FK_CLIFOR"));
    FK_CLIFOR->setEnabled(false);
    gridCab->addWidget(FK_CLIFOR, 2, 0, 1, 6);
    layout->addWidget(cabecalho);

    pnlEdicao = new QWidget(this);
    auto* edicao = new QVBoxLayout(pnlEdicao);
    edicao->setContentsMargins(0, 0, 0, 0);
    pgc = new QTabWidget(pnlEdicao);
    pgc->setObjectName(QStringLiteral("pgc"));
    tsBaixa = new QWidget(pgc);
    tsObservacoes = new QWidget(pgc);
    tsCompensacao = new QWidget(pgc);
    pgc->addTab(tsBaixa, QStringLiteral("Baixa"));
    pgc->addTab(tsObservacoes, U("&Observações"));
    pgc->addTab(tsCompensacao, U("Compensação"));
    edicao->addWidget(pgc);
    layout->addWidget(pnlEdicao, 1);

    auto* grid = new QGridLayout(tsBaixa);
    ChkAlterarConta = new QCheckBox(U("Alterar Conta Débito"), tsBaixa);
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

    FK_TIPODOC = new TLabelDBLookupCmb(tsBaixa);
    FK_TIPODOC->setObjectName(QStringLiteral("FK_TIPODOC"));
    FK_TIPODOC->SetCaption(QStringLiteral("Forma de Pagamento"));
    FK_TIPODOC->KeyField = QStringLiteral("PK_TIPODOC");
    FK_TIPODOC->ListField = QStringLiteral("DESCRICAO");
    FK_TIPODOC->SetListSource(dsFormaPagto);
    FK_TIPODOC->SetDataSource(m_dsBaixa);
    FK_TIPODOC->SetDataField(QStringLiteral("FK_TIPODOC"));
    NUMDOCTOPAG = edit(tsBaixa, "NUMDOCTOPAG", U("Número Documento"), "NUMDOCTOPAG");
    DTEMISSAODOCTO = edit(tsBaixa, "DTEMISSAODOCTO", U("Data Emissão Docto."), "DTEMISSAODOCTO");
    grid->addWidget(FK_TIPODOC, 1, 0);
    grid->addWidget(NUMDOCTOPAG, 1, 1);
    grid->addWidget(DTEMISSAODOCTO, 1, 2);

    DTPAGAMENTO = edit(tsBaixa, "DTPAGAMENTO", QStringLiteral("Data Pagamento"), "DTPAGAMENTO");
    VALORDOCTOPAG = edit(tsBaixa, "VALORDOCTOPAG", QStringLiteral("Valor do Pagamento"), "VALORDOCTOPAG");
    edtPagamentoLiquido = mostra(tsBaixa, "edtPagamentoLiquido");
    grid->addWidget(DTPAGAMENTO, 2, 0);
    grid->addWidget(VALORDOCTOPAG, 2, 1);
    rotulado(grid, 2, 2, U("Pagamento Líquido"), edtPagamentoLiquido);

    VALORABATIMENTO = edit(tsBaixa, "VALORABATIMENTO", QStringLiteral("Abatimento"), "VALORABATIMENTO");
    VALOROUTRASDEDUC = edit(tsBaixa, "VALOROUTRASDEDUC", U("Outras Deduções"), "VALOROUTRASDEDUC");
    VALORADIANTAMENTO = edit(tsBaixa, "VALORADIANTAMENTO", QStringLiteral("Valor Adiantamento"), "VALORADIANTAMENTO");
    VALORDESCONTO = edit(tsBaixa, "VALORDESCONTO", QStringLiteral("Valor Desconto"), "VALORDESCONTO");
    DESCRICAODEDUC = edit(tsBaixa, "DESCRICAODEDUC", U("Descrição das Deduções"), "DESCRICAODEDUC");
    btnConsAdiantamentos = new QPushButton(QStringLiteral("..."), tsBaixa);
    btnConsAdiantamentos->setObjectName(QStringLiteral("btnConsAdiantamentos"));
    btnConsAdiantamentos->setToolTip(QStringLiteral("consulta adiantamentos"));
    grid->addWidget(VALORABATIMENTO, 4, 0);
    grid->addWidget(VALOROUTRASDEDUC, 4, 1);
    grid->addWidget(VALORADIANTAMENTO, 4, 2);
    grid->addWidget(btnConsAdiantamentos, 4, 3);
    grid->addWidget(VALORDESCONTO, 5, 0);
    grid->addWidget(DESCRICAODEDUC, 5, 1, 1, 3);

    VALORJUROSPAG = edit(tsBaixa, "VALORJUROSPAG", QStringLiteral("Juros Pagos"), "VALORJUROSPAG");
    VALORMULTAPAG = edit(tsBaixa, "VALORMULTAPAG", QStringLiteral("Multa Paga"), "VALORMULTAPAG");
    VALOROUTROSACRES = edit(tsBaixa, "VALOROUTROSACRES", U("Outros Acréscimos"), "VALOROUTROSACRES");
    DESCRICAOACRES = edit(tsBaixa, "DESCRICAOACRES", U("Descrição dos Acréscimos"), "DESCRICAOACRES");
    grid->addWidget(VALORJUROSPAG, 6, 0);
    grid->addWidget(VALORMULTAPAG, 6, 1);
    grid->addWidget(VALOROUTROSACRES, 6, 2);
    grid->addWidget(DESCRICAOACRES, 7, 0, 1, 4);
    grid->setRowStretch(8, 1);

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
    dbgCompensacao->Columns() = {
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("titulo"), U("Título"), 110),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("dtvencto"), QStringLiteral("Dt.Vencto."), 90),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("saldoReceber"), U("Saldo à Receber"), 100),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("abatidoBaixa"), QStringLiteral("Valor Compensado"), 100),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("situacao"), U("Situação"), 160)};
    dbgCompensacao->SetCheckField(true);
    dbgCompensacao->ColumnsChanged();
    dbgCompensacao->OnBeforeMask = [](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& column) {
        if (field && (column.FieldName == QLatin1String("saldoReceber") ||
                      column.FieldName == QLatin1String("abatidoBaixa")))
            text = Formata(Decimal(field));
    };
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
    btnImprimirCheque = new QPushButton(QStringLiteral("Imprimir C&heque"), pnlBotoes);
    btnImprimirCheque->setObjectName(QStringLiteral("btnImprimirCheque"));
    btnImprimirCheque->setEnabled(false);
    btnBaixaLiquid = new QPushButton(QStringLiteral("&Baixa"), pnlBotoes);
    btnBaixaLiquid->setObjectName(QStringLiteral("btnBaixaLiquid"));
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), pnlBotoes);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    botoes->addWidget(btnImprimirCheque);
    botoes->addStretch(1);
    botoes->addWidget(btnBaixaLiquid);
    botoes->addWidget(btnCancelar);
    layout->addWidget(pnlBotoes);

    connect(btnBaixaLiquid, &QPushButton::clicked, this, [this] { Protegido([this] { btnBaixaLiquidClick(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { Protegido([this] { btnCancelarClick(); }); });
    connect(btnImprimirCheque, &QPushButton::clicked, this,
            [this] { Protegido([this] { btnImprimirChequeClick(); }); });
    connect(btnConsAdiantamentos, &QPushButton::clicked, this,
            [this] { Protegido([this] { btnConsAdiantamentosClick(); }); });
    connect(ChkAlterarConta, &QCheckBox::toggled, this, [this] { ChkAlterarContaClick(); });
    connect(btnMarcarTodos, &QPushButton::clicked, this, [this] { Protegido([this] { btnMarcarTodosClick(); }); });
    connect(btnDesmarcarTodos, &QPushButton::clicked, this,
            [this] { Protegido([this] { btnDesmarcarTodosClick(); }); });
    dbgCompensacao->OnAfterSelect = [this](TKxDbGrid* grade) {
        if (!m_marcando)
            Protegido([this, grade] { MarcaCompensacao(grade->GetRowSelected()); });
    };
    FK_TIPODOC->OnExit = [this](QWidget*) { Protegido([this] { FK_TIPODOCClick(); }); };
    VALORDOCTOPAG->OnExit = [this](QWidget*) { Protegido([this] { ValorDoctoPagExit(); }); };
    for (TLabelDBEdit* e : {VALORABATIMENTO, VALOROUTRASDEDUC, VALORADIANTAMENTO, VALORDESCONTO, VALORJUROSPAG,
                            VALORMULTAPAG, VALOROUTROSACRES})
        e->OnExit = [this](QWidget*) { Protegido([this] { ValorDescontoPagExit(); }); };
    qFormaPagto->Open();
    FK_TIPODOC->ReloadList();
}

TmanCPagDocBaixa::~TmanCPagDocBaixa()
{
    if (m_titulo && m_titulo->DocBaixa()->DataSet()->Active())
        m_titulo->DocBaixa()->DataSet()->Cancel();
}

TKxDataSet* TmanCPagDocBaixa::Baixa() const
{
    return m_titulo->DocBaixa()->DataSet();
}

int TmanCPagDocBaixa::AbreBaixaCPag(qint64 titulo)
{
    using namespace mancpagdocbaixa;
    if (TCheckAcess* acesso = CheckAcess(); acesso && acesso->Ativo())
        acesso->ExigeAcesso(QStringLiteral("actFinBaixaPag"));
    {
        TEntidadeCustom::Ptr<TfinCPag> consulta = TEntidadeCustom::Create<TfinCPag>();
        if (!consulta->Load(titulo))
            throw EKxError(U("-Título de ID %1 não localizado para efetuar a baixa!").arg(titulo));
        const int situacao = consulta->DataSet()->FieldByName(QStringLiteral("FK_SITUACAO"))->AsInteger();
        if (situacao != SitCPagPendente && situacao != SitCPagBaixaParcial)
            throw EKxError(U("-A situação do Título não permite que seja baixado!"));
    }
    TmanCPagDocBaixa tela(KxMainWindow());
    tela.setAttribute(Qt::WA_DeleteOnClose, false);
    tela.CarregaTitulo(titulo);
    KxExecModal(&tela);
    return tela.Baixou() ? tela.ContaBaixa() : 0;
}

void TmanCPagDocBaixa::CarregaTitulo(qint64 titulo)
{
    using namespace mancpagdocbaixa;
    m_chave = titulo;
    try {
        m_titulo->Load(titulo);
    } catch (const EKxError& erro) {
        Mensagem(U("Erro na pesquisa do Título correspondente a Baixa !\r\n>> ") + erro.Message());
    }
    m_aberto = false;
}

void TmanCPagDocBaixa::PopMessage(const TMsgObject& object, const TParamsArray& params)
{
    TFormPadraoGeral::PopMessage(object, params);
    if (params.size() >= 2 && params[1].toLongLong() > 0)
        CarregaTitulo(params[1].toLongLong());
}

TKxDecimal TmanCPagDocBaixa::Valor(const char* campo) const
{
    return mancpagdocbaixa::Decimal(Baixa()->FieldByName(QString::fromLatin1(campo)));
}

void TmanCPagDocBaixa::SetaValor(const char* campo, const TKxDecimal& valor)
{
    TKxDataSet* b = Baixa();
    if (b->State() == dsBrowse)
        b->Edit();
    b->FieldByName(QString::fromLatin1(campo))->SetAsBCD(valor);
}

void TmanCPagDocBaixa::FormShow()
{
    using namespace mancpagdocbaixa;
    TFormPadraoGeral::FormShow();
    if (m_aberto)
        return;
    m_aberto = true;
    m_selecionados.clear();
    if (TGRXMLProp* arvore = XMLPropRecebida()) {
        if (TGRXMLProp* doc = arvore->FindProp(QStringLiteral("ENTRADAS.ID_DOC"))) {
            const qint64 chave = doc->GetTypedValue(QStringLiteral("Integer")).toLongLong();
            if (chave > 0 && chave != m_chave) {
                CarregaTitulo(chave);
                m_aberto = true;
            }
        }
    }
    TKxDataSet* t = m_titulo->DataSet();
    if (!t->Active() || t->IsEmpty()) {
        // Opened from the menu alone: there is no title to pay.
        Mensagem(U("Nenhum título informado para a baixa."));
        pnlEdicao->setEnabled(false);
        btnBaixaLiquid->setEnabled(false);
        return;
    }
    const qint64 fornecedor = t->FieldByName(QStringLiteral("FK_CLIFOR"))->AsLargeInt();
    const auto parte = kxsql::Select(GetDefaultConnection(),
                                     QStringLiteral("SELECT CLIENTE, FORNECEDOR FROM ALLCLIFOR WHERE PK_CLIFOR = :K"),
                                     {{QStringLiteral("K"), fornecedor}});
    const bool ambos = !parte.isEmpty() && kxsql::Text(parte[0][0]).trimmed() == QStringLiteral("1") &&
                       kxsql::Text(parte[0][1]).trimmed() == QStringLiteral("1");
    pgc->setTabVisible(pgc->indexOf(tsCompensacao), ambos);
    CarregaCompensacao();
    btnCancelar->setText(QStringLiteral("&Cancelar"));
    NovaBaixa();
    edtTitulo->setText(t->FieldByName(QStringLiteral("NUMDOCTO"))->AsString().trimmed());
    edtVencimento->setText(
        t->FieldByName(QStringLiteral("DTVENCIMENTO"))->AsDate().toString(QStringLiteral("dd/MM/yyyy")));
    edtPrevisao->setText(
        t->FieldByName(QStringLiteral("DTPREVISAOPAG"))->AsDate().toString(QStringLiteral("dd/MM/yyyy")));
    edtValorTitulo->setText(Formata(Decimal(t->FieldByName(QStringLiteral("VALORPARCELA")))));
    FK_ContaCorrente->setEnabled(Baixa()->FieldByName(QStringLiteral("FK_CONTACORRENTE"))->IsNull());
    AtualizaValores();
    AtualizaTotaisCompensacao();
    DTPAGAMENTO->setFocus();
    if (t->FieldByName(QStringLiteral("FK_SITUACAO"))->AsInteger() == SitCPagBaixaTotal) {
        Mensagem(QStringLiteral("Atenção, Este titulo ja foi baixado,. Verifique."));
        pnlEdicao->setEnabled(false);
        btnBaixaLiquid->setEnabled(false);
        reject();
    }
}

void TmanCPagDocBaixa::CarregaCompensacao()
{
    cdsCompensacao->Close();
    cdsCompensacao->CreateDataSet();
    if (!pgc->isTabVisible(pgc->indexOf(tsCompensacao)))
        return;
    const qint64 fornecedor = m_titulo->DataSet()->FieldByName(QStringLiteral("FK_CLIFOR"))->AsLargeInt();
    const TSqlComando sql = TCRecDAO::SqlConsultaTitulos(
        {QStringLiteral("CR.FK_CLIFOR = :COMP_CLIFOR AND CR.FK_SITUACAO IN (1, 9)"),
         {{QStringLiteral("COMP_CLIFOR"), fornecedor}}});
    std::unique_ptr<TKxDataSet> titulos = sql.CriaQuery();
    titulos->Open();
    for (titulos->First(); !titulos->Eof(); titulos->Next()) {
        const qint64 chave = titulos->FieldByName(QStringLiteral("ID"))->AsLargeInt();
        TEntidadeCustom::Ptr<TfinCRec> receber = TEntidadeCustom::Create<TfinCRec>();
        if (!receber->Load(chave))
            continue;
        cdsCompensacao->Append();
        cdsCompensacao->FieldByName(QStringLiteral("pk_crec"))->SetAsLargeInt(chave);
        cdsCompensacao->FieldByName(QStringLiteral("titulo"))
            ->SetAsString(titulos->FieldByName(QStringLiteral("Documento"))->AsString().trimmed().left(15));
        if (TKxField* venc = titulos->FieldByName(QStringLiteral("Data Vencimento")); !venc->IsNull())
            cdsCompensacao->FieldByName(QStringLiteral("dtvencto"))->SetAsDate(venc->AsDate());
        cdsCompensacao->FieldByName(QStringLiteral("saldoReceber"))->SetAsBCD(receber->SaldoAReceber().Rescaled(2));
        cdsCompensacao->FieldByName(QStringLiteral("situacao"))
            ->SetAsString(titulos->FieldByName(QString::fromUtf8("Situação"))->AsString().trimmed().left(40));
        cdsCompensacao->Post();
    }
    cdsCompensacao->SetIndexFieldNames(QStringLiteral("dtvencto"));
    cdsCompensacao->First();
}

void TmanCPagDocBaixa::NovaBaixa()
{
    TKxDataSet* t = m_titulo->DataSet();
    TKxDataSet* b = Baixa();
    if (b->State() == dsInsert)
        b->Cancel();
    m_titulo->DocBaixa()->SetTitulo(m_titulo.get());
    m_titulo->DocBaixa()->Insert();
    b->FieldByName(QStringLiteral("DTPAGAMENTO"))->SetAsDate(GetDefaultConnection()->DATE());
    b->FieldByName(QStringLiteral("FK_USUARIOS"))->SetAsInteger(RunTimeSession()->GetERPInfo()->IdCooperador);
    if (TKxField* conta = t->FieldByName(QStringLiteral("FK_CONTACORRENTE")); !conta->IsNull())
        b->FieldByName(QStringLiteral("FK_CONTACORRENTE"))->SetAsLargeInt(conta->AsLargeInt());
    b->FieldByName(QStringLiteral("VALORDOCTOPAG"))->SetAsBCD(m_titulo->SaldoAPagar());
    b->FieldByName(QStringLiteral("VALORJUROSPAG"))->SetAsBCD(m_titulo->ValorJurosAtraso());
    b->FieldByName(QStringLiteral("VALORMULTAPAG"))->SetAsBCD(m_titulo->ValorMultaAtraso());
}

void TmanCPagDocBaixa::AtualizaValores()
{
    using namespace mancpagdocbaixa;
    edtValorLiquidoTitulo->setText(Formata(m_titulo->ValorLiquido()));
    edtSaldoPagar->setText(Formata(m_titulo->SaldoAPagar()));
    if (Baixa()->Active() && !Baixa()->IsEmpty())
        edtPagamentoLiquido->setText(Formata(m_titulo->DocBaixa()->ValorLiquido()));
}

void TmanCPagDocBaixa::FK_TIPODOCClick()
{
    using namespace mancpagdocbaixa;
    TKxField* forma = Baixa()->FieldByName(QStringLiteral("FK_TIPODOC"));
    const bool documento = !forma->IsNull() && FormaComDocumento(forma->AsInteger());
    NUMDOCTOPAG->setEnabled(!documento);
    DTEMISSAODOCTO->setEnabled(!documento);
    finlib::AplicaTaxaOperadora(Baixa(), QStringLiteral("P"));
    AtualizaValores();
}

void TmanCPagDocBaixa::ValorDoctoPagExit()
{
    finlib::AplicaTaxaOperadora(Baixa(), QStringLiteral("P"));
    AtualizaValores();
}

void TmanCPagDocBaixa::ValorDescontoPagExit()
{
    AtualizaValores();
}

void TmanCPagDocBaixa::btnConsAdiantamentosClick()
{
    TKxDataSet* t = m_titulo->DataSet();
    TmanConsAdiantamentos consulta(this);
    consulta.PkCliFor = t->FieldByName(QStringLiteral("FK_CLIFOR"))->AsLargeInt();
    consulta.TipoCliFor = QStringLiteral("F");
    KxExecModal(&consulta);
    if (consulta.SaldoSelecionado.Sign() > 0)
        SetaValor("VALORADIANTAMENTO", consulta.SaldoSelecionado.Rescaled(2));
    AtualizaValores();
}

void TmanCPagDocBaixa::ChkAlterarContaClick()
{
    const int empresa = RunTimeSession()->GetERPInfo()->IdEmpresa;
    FK_ContaCorrente->setEnabled(ChkAlterarConta->isChecked());
    if (ChkAlterarConta->isChecked()) {
        FK_ContaCorrente->SetLocateWhere(QStringLiteral("ATIVO = '1' and FK_Empresas = %1").arg(empresa));
        FK_ContaCorrente->setFocus();
    }
}

void TmanCPagDocBaixa::MarcaCompensacao(bool selecionar)
{
    TrataLinha(selecionar);
    AtualizaFormaCompensacao();
    AtualizaTotaisCompensacao();
}

void TmanCPagDocBaixa::MarcaTodos(bool selecionar)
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

void TmanCPagDocBaixa::TrataLinha(bool selecionar)
{
    using namespace mancpagdocbaixa;
    if (cdsCompensacao->IsEmpty())
        return;
    const QString chave = cdsCompensacao->FieldByName(QStringLiteral("pk_crec"))->AsString();
    const bool marcada = m_selecionados.contains(chave);
    if (selecionar && !marcada) {
        const TKxDecimal valor = TBaixaCPagHandle::ValorCompensacao(
            Valor("VALORDOCTOPAG"), Valor("VALOROUTRASDEDUC"),
            Decimal(cdsCompensacao->FieldByName(QStringLiteral("saldoReceber"))));
        if (valor.Sign() <= 0) {
            // Nothing of the payment is left to offset: the row stays unselected.
            dbgCompensacao->SetRowSelected(false);
            Mensagem(U("-Não há valor do pagamento a compensar com o título \"%1\": as deduções já "
                       "alcançam o valor do pagamento.")
                         .arg(cdsCompensacao->FieldByName(QStringLiteral("titulo"))->AsString().trimmed()));
            return;
        }
        if (m_selecionados.isEmpty()) {
            SetaValor("VALOROUTRASDEDUC", TKxDecimal(0, 2));
            Baixa()->FieldByName(QStringLiteral("DESCRICAODEDUC"))->SetAsString(U("COMPENSAÇÃO DE TÍTULOS"));
        }
        m_selecionados << chave;
        cdsCompensacao->Edit();
        cdsCompensacao->FieldByName(QStringLiteral("abatidoBaixa"))->SetAsBCD(valor);
        cdsCompensacao->Post();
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

void TmanCPagDocBaixa::AtualizaTotaisCompensacao()
{
    using namespace mancpagdocbaixa;
    lblTotaisCompensacao->setText(U("Qtd. Títulos selecionados ") + QString::number(m_selecionados.size()) +
                                  QStringLiteral("   Total Compensado R$ ") +
                                  Formata(m_selecionados.isEmpty() ? TKxDecimal(0, 2) : Valor("VALOROUTRASDEDUC")));
    AtualizaValores();
}

void TmanCPagDocBaixa::AtualizaFormaCompensacao()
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

bool TmanCPagDocBaixa::ValidaDados()
{
    using namespace mancpagdocbaixa;
    TfinCPagDocBaixa* baixa = m_titulo->DocBaixa();
    baixa->ClearErrors();
    if (!baixa->ValidateRecord() && !CheckErrorList(baixa->Errors(), this, m_dsBaixa))
        return false;
    TFechamentoSistema fechamento;
    const QDate ultimo = fechamento.UltimoFechamento();
    const QDate pagamento = Baixa()->FieldByName(QStringLiteral("DTPAGAMENTO"))->AsDate();
    if (ultimo.isValid() && pagamento.isValid() && ultimo >= pagamento)
        throw EKxError(U("-Não é possível fazer a baixa com esta data de \rpagamento. A data de fechamento do "
                         "sistema é ") +
                       ultimo.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char('.'));
    return true;
}

bool TmanCPagDocBaixa::DentroDaAlcada()
{
    using namespace mancpagdocbaixa;
    TKxDataSet* t = m_titulo->DataSet();
    const qint64 fornecedor = t->FieldByName(QStringLiteral("FK_CLIFOR"))->AsLargeInt();
    const auto nome = kxsql::Select(GetDefaultConnection(),
                                    QStringLiteral("SELECT NOMERESUMIDO FROM ALLCLIFOR WHERE PK_CLIFOR = :K"),
                                    {{QStringLiteral("K"), fornecedor}});
    const auto data = [t](const char* campo) {
        return t->FieldByName(QString::fromLatin1(campo))->AsDate().toString(QStringLiteral("dd/MM/yyyy"));
    };
    const QString descricao =
        QStringLiteral("Fornecedor: %1 - %2, Vencto: %3, Prev.Pagto: %4, Vlr.Titulo: %5")
            .arg(QString::number(fornecedor), nome.isEmpty() ? QString() : kxsql::Text(nome[0][0]).trimmed(),
                 data("DTVENCIMENTO"), data("DTPREVISAOPAG"), Formata(Decimal(t->FieldByName(QStringLiteral("VALORPARCELA")))));
    return DMTools()->VerificaAlcada(1, 20, m_chave, Valor("VALORDOCTOPAG"),
                                     t->FieldByName(QStringLiteral("NUMDOCTO"))->AsString().trimmed(),
                                     QStringLiteral("actFinBaixaPag"), descricao);
}

void TmanCPagDocBaixa::Responde(const char* saida)
{
    if (TGRXMLProp* arvore = XMLPropRecebida())
        arvore->SeekPath(QString::fromLatin1(saida), true)->SetTypedValue(QStringLiteral("Boolean"), true);
}

void TmanCPagDocBaixa::btnBaixaLiquidClick()
{
    using namespace mancpagdocbaixa;
    TKxDataSet* b = Baixa();
    if (!b->Active() || b->IsEmpty() || m_baixou)
        return;
    pgc->setCurrentWidget(tsBaixa);
    m_titulo->DocBaixa()->ClearErrors();
    pnlBotoes->setFocus();
    if (m_titulo->DocBaixa()->HasErrors())
        return;
    if (!ValidaDados())
        return;
    const int tipo = m_titulo->DocBaixa()->TipoBaixa();
    if (Pergunta(tipo == SitCPagBaixaParcial ? U("Confirma Baixa \"Parcial\"?") : U("Confirma Baixa \"Total\"?")) !=
        IDYES)
        return;
    if (!DentroDaAlcada()) {
        reject();
        return;
    }

    QList<TCompensacaoCPag> compensacoes;
    if (pgc->isTabVisible(pgc->indexOf(tsCompensacao)) && !cdsCompensacao->IsEmpty()) {
        const TKxBookmark atual = cdsCompensacao->GetBookmark();
        for (cdsCompensacao->First(); !cdsCompensacao->Eof(); cdsCompensacao->Next())
            if (m_selecionados.contains(cdsCompensacao->FieldByName(QStringLiteral("pk_crec"))->AsString()))
                compensacoes << TCompensacaoCPag{cdsCompensacao->FieldByName(QStringLiteral("pk_crec"))->AsLargeInt(),
                                                 Decimal(cdsCompensacao->FieldByName(QStringLiteral("abatidoBaixa")))};
        cdsCompensacao->GotoBookmark(atual);
    }
    bool baixou = false;
    {
        TKxWaitGuard espera(QStringLiteral("Processando Baixa ..."));
        try {
            baixou = TBaixaCPagHandle::Efetua(m_titulo.get(), compensacoes);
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
    btnCancelar->setText(QStringLiteral("&Cancelar"));
    m_contaBaixa = b->FieldByName(QStringLiteral("FK_CONTACORRENTE"))->AsInteger();
    btnBaixaLiquid->setEnabled(false);
    pnlEdicao->setEnabled(false);
    btnImprimirCheque->setEnabled(false);
    if (b->FieldByName(QStringLiteral("FK_SITUACAO"))->AsInteger() == SitCPagAguardandoCheque) {
        btnImprimirCheque->setEnabled(true);
        btnCancelar->setText(QStringLiteral("&Retornar"));
        Mensagem(U("Baixa   Realizada! Aguardando Emissão de Cheque!"));
        return;
    }
    Mensagem(U("Baixa   Realizada com Sucesso!"));
    Responde("SAIDAS.EXECUTADO");
    accept();
}

void TmanCPagDocBaixa::btnCancelarClick()
{
    Responde("SAIDAS.CANCELADO");
    reject();
}

void TmanCPagDocBaixa::btnImprimirChequeClick()
{
    using namespace mancpagdocbaixa;
    TKxDataSet* b = Baixa();
    if (!b->Active() || b->IsEmpty() || b->FieldByName(QStringLiteral("FK_SITUACAO"))->AsInteger() != SitCPagAguardandoCheque) {
        Mensagem(U("Impressão de cheque não permitida para a atual Situação do lançamento de baixa !"));
        return;
    }
    const qint64 chaveBaixa = b->FieldByName(QStringLiteral("PK_CPAGDOCBAIXA"))->AsLargeInt();
    const qint64 chaveTitulo = m_titulo->DataSet()->FieldByName(QStringLiteral("PK_CPAG"))->AsLargeInt();
    if (!m_titulo->Load(chaveTitulo)) {
        Mensagem(U("Título não encontrado!"));
        return;
    }
    TKxDataSet* t = m_titulo->DataSet();
    TfinCPagDocBaixa* docBaixa = m_titulo->DocBaixa();
    docBaixa->SetTitulo(m_titulo.get());
    if (!docBaixa->Load(chaveBaixa))
        throw EKxError(U("-Não foi localizado a baixa do titulo de id %1 ").arg(chaveTitulo));
    b = Baixa();
    const qint64 fornecedor = t->FieldByName(QStringLiteral("FK_CLIFOR"))->AsLargeInt();
    const auto parte = kxsql::Select(GetDefaultConnection(),
                                     QStringLiteral("SELECT NOME, RECEITADESPESA FROM ALLCLIFOR WHERE PK_CLIFOR = :F"),
                                     {{QStringLiteral("F"), fornecedor}});
    TPrintCheque cheque;
    cheque.Owner = this;
    cheque.NumCheque = b->FieldByName(QStringLiteral("NUMDOCTOPAG"))->AsString().trimmed();
    cheque.DataEmissao = b->FieldByName(QStringLiteral("DTEMISSAODOCTO"))->AsDate();
    cheque.Valor = docBaixa->ValorLiquido();
    cheque.Favorecido = parte.isEmpty() ? QString() : kxsql::Text(parte[0][0]).trimmed();
    cheque.TipoFavorecido =
        finlib::DescricaoReceitaDespesa(parte.isEmpty() ? QString() : kxsql::Text(parte[0][1]).trimmed());
    cheque.Descricao = t->FieldByName(QStringLiteral("DESCRICAO"))->AsString().trimmed();
    const qint64 conta = b->FieldByName(QStringLiteral("FK_CONTACORRENTE"))->AsLargeInt();
    cheque.Banco = chequebaixa::BancoDaConta(conta);
    cheque.ContaCorrente = conta;
    if (const TLocalInfo* local = RunTimeSession()->GetERPInfo()->LocalInfo.get()) {
        cheque.Estado = local->Estado;
        cheque.SetMunicipio(local->Municipio);
    }
    cheque.CliFor = fornecedor;
    cheque.CPag = chaveTitulo;
    cheque.Indice = t->FieldByName(QStringLiteral("FK_INDICE"))->AsString().trimmed();
    cheque.Baixas = QString::number(chaveBaixa);
    if (!chequebaixa::Executa(cheque))
        return;
    accept();
}
