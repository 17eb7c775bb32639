#include "procpagar.h"

#include "erpinfo.h"
#include "fincampos.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdateutils.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "runtimesession.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace procpagar {

TKxFieldDef Campo(const char* nome, TFieldType tipo, int tamanho = 0)
{
    TKxFieldDef d;
    d.Name = QString::fromLatin1(nome);
    d.DataType = tipo;
    d.Size = tamanho;
    return d;
}

TKxEdit* CampoData(QWidget* pai, const char* nome)
{
    auto* e = new TKxEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->SetMascara(QStringLiteral("!99/99/9999;1; "));
    e->setMaxLength(10);
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16);
    return e;
}

QDateEdit* NovoPicker(QWidget* pai, const char* nome)
{
    auto* d = new QDateEdit(pai);
    d->setObjectName(QString::fromLatin1(nome));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return d;
}

TKxDBEdit* CampoLigado(QWidget* pai, const char* nome, TKxDataSource* fonte, const char* campo)
{
    auto* e = new TKxDBEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->SetDataSource(fonte);
    e->SetDataField(QString::fromLatin1(campo));
    return e;
}

QDate DataDoTexto(const QString& bruto)
{
    const QString texto = bruto.trimmed();
    QDate data;
    if (!KxTryStrToDate(texto, &data) || !data.isValid())
        throw EKxError(QString::fromUtf8("'%1' não é uma data válida").arg(texto));
    return data;
}

QVariant Valor(const TKxDataSet* ds, const char* nome)
{
    TKxField* f = ds->FieldByName(QString::fromLatin1(nome));
    return f->IsNull() ? QVariant() : f->Value();
}

void Grava(TKxDataSet* ds, const char* nome, const QVariant& valor)
{
    if (ds->State() == dsBrowse)
        ds->Edit();
    TKxField* f = ds->FieldByName(QString::fromLatin1(nome));
    if (valor.isNull())
        f->Clear();
    else
        f->SetValue(valor);
}

} // namespace procpagar

TprocPagar::TprocPagar(QWidget* parent) : TmainProcess(parent)
{
    using namespace procpagar;
    setObjectName(QStringLiteral("procPagar"));
    SetCaption(QStringLiteral("Filtro Titulos a Pagar"));

    qFiltro = new TKxDataSet(this);
    qFiltro->setObjectName(QStringLiteral("qFiltro"));
    qFiltro->FieldDefs() = {Campo("FK_CLIFOR", ftInteger), Campo("NUMDOCTO", ftString, 30)};
    auto* dsFiltro = new TKxDataSource(this);
    dsFiltro->SetDataSet(qFiltro);
    qContaCorrenteBaixa = new TKxDataSet(this);
    qContaCorrenteBaixa->setObjectName(QStringLiteral("qContaCorrenteBaixa"));
    qContaCorrenteBaixa->FieldDefs() = {Campo("FK_CONTACORRENTE", ftInteger), Campo("VALORINICIAL", ftFloat),
                                        Campo("VALORFINAL", ftFloat)};
    auto* dsConta = new TKxDataSource(this);
    dsConta->SetDataSet(qContaCorrenteBaixa);
    qTitulo = new TKxDataSet(this);
    qTitulo->setObjectName(QStringLiteral("qTitulo"));
    dsTitulos = new TKxDataSource(this);
    dsTitulos->SetDataSet(qTitulo);

    tbsPrimeiro->setObjectName(QStringLiteral("tbsPrimeiro"));
    pgcProcess->setTabText(0, QStringLiteral("Informe os Dados para Filtragem"));
    auto* v1 = new QVBoxLayout(tbsPrimeiro);
    auto* grpPeriodo = new QGroupBox(QString::fromUtf8(" Previsão de  Pagamento / Vencimento"), tbsPrimeiro);
    auto* gp = new QGridLayout(grpPeriodo);
    gp->addWidget(new QLabel(QString::fromUtf8("Período"), grpPeriodo), 0, 0);
    rbPagamento = new QRadioButton(QStringLiteral("Pagamento"), grpPeriodo);
    rbPagamento->setObjectName(QStringLiteral("rbPagamento"));
    rbVencimento = new QRadioButton(QStringLiteral("Vencimento"), grpPeriodo);
    rbVencimento->setObjectName(QStringLiteral("rbVencimento"));
    rbPagamento->setChecked(true);
    gp->addWidget(rbPagamento, 0, 1);
    gp->addWidget(rbVencimento, 0, 2);
    dtInicial = CampoData(grpPeriodo, "dtInicial");
    DTPdtInicial = NovoPicker(grpPeriodo, "DTPdtInicial");
    dtFinal = CampoData(grpPeriodo, "dtFinal");
    DTPdtFinal = NovoPicker(grpPeriodo, "DTPdtFinal");
    gp->addWidget(new QLabel(QStringLiteral(" de "), grpPeriodo), 1, 0);
    gp->addWidget(dtInicial, 1, 1);
    gp->addWidget(DTPdtInicial, 1, 2);
    gp->addWidget(new QLabel(QString::fromUtf8("até"), grpPeriodo), 1, 3);
    gp->addWidget(dtFinal, 1, 4);
    gp->addWidget(DTPdtFinal, 1, 5);
    v1->addWidget(grpPeriodo);

    auto* grpValores = new QGroupBox(QStringLiteral(" Intervalo de Valores "), tbsPrimeiro);
    auto* gv = new QHBoxLayout(grpValores);
    edtValorInicial = CampoLigado(grpValores, "edtValorInicial", dsConta, "VALORINICIAL");
    edtValorFinal = CampoLigado(grpValores, "edtValorFinal", dsConta, "VALORFINAL");
    gv->addWidget(new QLabel(QStringLiteral("de"), grpValores));
    gv->addWidget(edtValorInicial);
    gv->addWidget(new QLabel(QString::fromUtf8("até"), grpValores));
    gv->addWidget(edtValorFinal);
    v1->addWidget(grpValores);

    auto* gf = new QGridLayout;
    ForEspecifico = new QCheckBox(QString::fromUtf8("Fornecedor Específico"), tbsPrimeiro);
    ForEspecifico->setObjectName(QStringLiteral("ForEspecifico"));
    FK_CliFor = new TKxLocateCode(tbsPrimeiro);
    FK_CliFor->setObjectName(QStringLiteral("FK_CliFor"));
    FK_CliFor->LocateTable = QStringLiteral("AllCliFor");
    FK_CliFor->SetLocateKeyField(QStringLiteral("PK_CliFor"));
    FK_CliFor->SetLocateSearchFields(QStringLiteral("Nome;NomeResumido;CPF"));
    FK_CliFor->SetLocateDisplayField(QStringLiteral("Nome"));
    FK_CliFor->SetLocateWhere(QStringLiteral("Fornecedor = 1"));
    FK_CliFor->LocateListFields = QStringLiteral("ReceitaDespesa");
    FK_CliFor->SetDataSource(dsFiltro);
    FK_CliFor->SetDataField(QStringLiteral("FK_CLIFOR"));
    chkDocEspecifico = new QCheckBox(QString::fromUtf8("Docto. Específico"), tbsPrimeiro);
    chkDocEspecifico->setObjectName(QStringLiteral("chkDocEspecifico"));
    NumDocto = CampoLigado(tbsPrimeiro, "NumDocto", dsFiltro, "NUMDOCTO");
    NumDocto->setMaxLength(30);
    gf->addWidget(ForEspecifico, 0, 0);
    gf->addWidget(new QLabel(QStringLiteral("Fornecedor"), tbsPrimeiro), 0, 1);
    gf->addWidget(FK_CliFor, 0, 2);
    gf->addWidget(chkDocEspecifico, 1, 0);
    gf->addWidget(new QLabel(QString::fromUtf8("Número Documento"), tbsPrimeiro), 1, 1);
    gf->addWidget(NumDocto, 1, 2);
    v1->addLayout(gf);

    auto* grpBanco = new QGroupBox(QString::fromUtf8(" Informações Bancárias "), tbsPrimeiro);
    auto* gb = new QHBoxLayout(grpBanco);
    FK_CONTACORRENTEBAIXA = new TKxLocateCode(grpBanco);
    FK_CONTACORRENTEBAIXA->setObjectName(QStringLiteral("FK_CONTACORRENTEBAIXA"));
    FK_CONTACORRENTEBAIXA->LocateTable = QStringLiteral("ViewAllContaCorrente");
    FK_CONTACORRENTEBAIXA->SetLocateKeyField(QStringLiteral("PK_CONTACORRENTE"));
    FK_CONTACORRENTEBAIXA->SetLocateSearchFields(QStringLiteral("Conta;PK_Bancos"));
    FK_CONTACORRENTEBAIXA->SetLocateDisplayField(QStringLiteral("Conta"));
    FK_CONTACORRENTEBAIXA->LocateListFields = QStringLiteral("CONTABANCO");
    // Only the session company's accounts are offered.
    FK_CONTACORRENTEBAIXA->SetLocateWhere(QStringLiteral("FK_Empresas = ") +
                                          QString::number(RunTimeSession()->GetERPInfo()->IdEmpresa));
    FK_CONTACORRENTEBAIXA->SetDataSource(dsConta);
    FK_CONTACORRENTEBAIXA->SetDataField(QStringLiteral("FK_CONTACORRENTE"));
    gb->addWidget(new QLabel(QStringLiteral("Conta Corrente"), grpBanco));
    gb->addWidget(FK_CONTACORRENTEBAIXA, 1);
    v1->addWidget(grpBanco);
    v1->addStretch(1);

    tbsSelRegistros = AdicionaPagina(QStringLiteral("Selecione os Registros"));
    tbsSelRegistros->setObjectName(QStringLiteral("tbsSelRegistros"));
    auto* v2 = new QVBoxLayout(tbsSelRegistros);
    dbg = new TKxDbGrid(tbsSelRegistros);
    dbg->setObjectName(QStringLiteral("dbg"));
    dbg->SetDataSource(dsTitulos);
    dbg->setSelectionBehavior(QAbstractItemView::SelectRows);
    v2->addWidget(dbg, 1);
    auto* botoes = new QHBoxLayout;
    btMarcarTodos = new QPushButton(QStringLiteral("Marcar &Todos"), tbsSelRegistros);
    btMarcarTodos->setObjectName(QStringLiteral("btMarcarTodos"));
    btDesmarcarTodos = new QPushButton(QStringLiteral("&Desmarcar Todos"), tbsSelRegistros);
    btDesmarcarTodos->setObjectName(QStringLiteral("btDesmarcarTodos"));
    botoes->addWidget(btMarcarTodos);
    botoes->addWidget(btDesmarcarTodos);
    botoes->addStretch(1);
    v2->addLayout(botoes);

    connect(rbPagamento, &QRadioButton::toggled, this, [this] { rgPeriodoClick(); });
    connect(chkDocEspecifico, &QCheckBox::toggled, this, [this](bool marcado) {
        AjustaFiltros();
        if (marcado)
            NumDocto->setFocus();
    });
    connect(ForEspecifico, &QCheckBox::toggled, this, [this](bool marcado) {
        AjustaFiltros();
        if (marcado)
            FK_CliFor->setFocus();
    });
    connect(btMarcarTodos, &QPushButton::clicked, this, [this] {
        // A descendant may refuse a row: the rows ticked before it stay.
        KxProtege([&] {
            MarcaTodos(true);
        });
    });
    connect(btDesmarcarTodos, &QPushButton::clicked, this, [this] { DesmarcarTodosClick(); });
    // The title strip grows to its caption's font; the look-ups get room for their texts.
    pnlObjetivoPagina->setMinimumHeight(pnlObjetivoPagina->minimumSizeHint().height());
    pnlObjetivoPagina->setMaximumHeight(qMax(pnlObjetivoPagina->maximumHeight(), pnlObjetivoPagina->minimumSizeHint().height()));
    resize(660, 500);

    for (const auto& par : {qMakePair(dtInicial, DTPdtInicial), qMakePair(dtFinal, DTPdtFinal)}) {
        TKxEdit* campo = par.first;
        QDateEdit* picker = par.second;
        campo->OnExit = [this, campo, picker](QWidget*) { SaidaData(campo, picker); };
        connect(picker, &QDateEdit::dateChanged, this, [this, campo, picker] { PickerMudou(campo, picker); });
    }
    for (TKxEdit* e : std::initializer_list<TKxEdit*>{FK_CliFor, NumDocto, edtValorInicial, edtValorFinal,
                                                      FK_CONTACORRENTEBAIXA})
        e->OnExit = [this](QWidget*) { FK_CONTACORRENTEBAIXAExit(); };
}

TprocPagar::~TprocPagar() = default;

void TprocPagar::FormCreate()
{
    TmainProcess::FormCreate();
    CamposAdicionais.clear();
    FiltroAdicional.clear();
    TabelasAdicionais.clear();
    SituacoesTitulo = QStringLiteral("1,9");
    CampoFaixaValor = QStringLiteral("cp.ValorParcela");
    CampoPeriodo = QStringLiteral("DtPrevisaoPag");

    const QDate hoje = fincampos::AgoraServidor(TKxConnection::GetDefault()).date();
    SetPeriodo(QDate(hoje.year(), hoje.month(), 1), QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
    AjustaFiltros();

    qFiltro->Close();
    qFiltro->CreateDataSet();
    qFiltro->Append();
    qFiltro->FieldByName(QStringLiteral("FK_CLIFOR"))->SetValue(0);
    qFiltro->FieldByName(QStringLiteral("NUMDOCTO"))->SetValue(QString());
    qContaCorrenteBaixa->Close();
    qContaCorrenteBaixa->CreateDataSet();
    qContaCorrenteBaixa->Append();

    btContinuar->setVisible(true);
    btContinuar->setEnabled(false);
}

void TprocPagar::FormShow()
{
    TmainProcess::FormShow();
    CampoPeriodo = rbVencimento->isChecked() ? QStringLiteral("DtVencimento") : QStringLiteral("DtPrevisaoPag");
}

void TprocPagar::closeEvent(QCloseEvent* event)
{
    qTitulo->Close();
    for (TKxDataSet* ds : {qFiltro, qContaCorrenteBaixa}) {
        if (ds->State() == dsInsert)
            ds->Cancel();
        ds->Close();
    }
    TmainProcess::closeEvent(event);
}

void TprocPagar::ProcessPage()
{
    TmainProcess::ProcessPage();
    const int indice = pgcProcess->currentIndex();
    if (pgcProcess->currentWidget() == tbsSelRegistros)
        tbsSelRegistrosShow();
    if (indice == 2)
        ProcessaTerceiraPagina();
}

void TprocPagar::ValidateToContinue(QWidget* pagina)
{
    TmainProcess::ValidateToContinue(pagina);
    // Avançar waits on the selection page until a descendant allows it.
    if (pagina == tbsSelRegistros)
        SetCanContinue(false);
    else if (pgcProcess->currentIndex() == 0)
        SetCanContinue(true);
}

void TprocPagar::tbsSelRegistrosShow()
{
    CarregaTitulos();
}

QDate TprocPagar::DataInicial() const
{
    return DTPdtInicial->date();
}

QDate TprocPagar::DataFinal() const
{
    return DTPdtFinal->date();
}

void TprocPagar::SetPeriodo(const QDate& inicial, const QDate& final)
{
    m_sincronizando = true;
    dtInicial->setText(KxDateToStr(inicial));
    DTPdtInicial->setDate(inicial);
    dtFinal->setText(KxDateToStr(final));
    DTPdtFinal->setDate(final);
    m_sincronizando = false;
}

qint64 TprocPagar::Fornecedor() const
{
    return procpagar::Valor(qFiltro, "FK_CLIFOR").toLongLong();
}

void TprocPagar::SetFornecedor(qint64 cliFor)
{
    procpagar::Grava(qFiltro, "FK_CLIFOR", cliFor);
}

qint64 TprocPagar::ContaCorrente() const
{
    return procpagar::Valor(qContaCorrenteBaixa, "FK_CONTACORRENTE").toLongLong();
}

void TprocPagar::SetContaCorrente(qint64 conta)
{
    procpagar::Grava(qContaCorrenteBaixa, "FK_CONTACORRENTE", conta > 0 ? QVariant(conta) : QVariant());
}

void TprocPagar::SetFaixaValor(double inicial, double final)
{
    procpagar::Grava(qContaCorrenteBaixa, "VALORINICIAL", inicial);
    procpagar::Grava(qContaCorrenteBaixa, "VALORFINAL", final);
}

void TprocPagar::rgPeriodoClick()
{
    CampoPeriodo = rbVencimento->isChecked() ? QStringLiteral("DtVencimento") : QStringLiteral("DtPrevisaoPag");
}

void TprocPagar::AjustaFiltros()
{
    const bool documento = chkDocEspecifico->isChecked();
    dtInicial->setEnabled(!documento);
    DTPdtInicial->setEnabled(!documento);
    dtFinal->setEnabled(!documento);
    DTPdtFinal->setEnabled(!documento);
    ForEspecifico->setEnabled(!documento);
    NumDocto->setEnabled(documento);
    FK_CliFor->setEnabled(ForEspecifico->isChecked() && !documento);
}

void TprocPagar::edtValorInicialExit()
{
    btContinuar->setEnabled(ContaCorrente() > 0);
}

void TprocPagar::SaidaData(TKxEdit* campo, QDateEdit* picker)
{
    ValidateToContinue(campo);
    const QDate data = procpagar::DataDoTexto(campo->text());
    m_sincronizando = true;
    campo->setText(KxDateToStr(data));
    picker->setDate(data);
    m_sincronizando = false;
}

void TprocPagar::PickerMudou(TKxEdit* campo, QDateEdit* picker)
{
    if (m_sincronizando)
        return;
    m_sincronizando = true;
    campo->setText(KxDateToStr(picker->date()));
    m_sincronizando = false;
}

void TprocPagar::MarcaTodos(bool marca)
{
    TKxClientDataSet* ds = dbg->DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    const TKxBookmark atual = ds->GetBookmark();
    ds->DisableControls();
    try {
        ds->First();
        while (!ds->Eof()) {
            dbg->SetRowSelected(marca);
            ds->Next();
        }
    } catch (...) {
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
    ds->GotoBookmark(atual);
}

void TprocPagar::DesmarcarTodosClick()
{
    // Emptied at once: no row's selection event fires.
    dbg->SelectAllRows(false);
}

void TprocPagar::CarregaTitulos()
{
    TKxDataSet* ds = dynamic_cast<TKxDataSet*>(dsTitulos->DataSet());
    if (!ds)
        return;
    ds->SetFiltered(false);
    ds->Close();
    const qint64 empresa = RunTimeSession()->GetERPInfo()->IdEmpresa;
    QString sql = QStringLiteral(
        "SELECT cp.NumDocto, cp.ValorParcela, cp.ValorPago, ((cp.ValorParcela +(COALESCE(cp.ValorJuros,0) + "
        "COALESCE(cp.ValorMulta,0) + COALESCE(cp.ValorOutrosAcres,0))-(COALESCE(cp.ValorDesconto,0) + "
        "COALESCE(cp.ValorAbatimento,0) + COALESCE(cp.ValorOutrasDeduc,0)))-COALESCE(cp.VALORBRUTOPAGO,0)) "
        "\"SALDOPAGAR\", cp.ValorJuros, cp.VALORDESCONTO, cp.DTDESCANTECIPATE, cp.VALOROUTRASDEDUC, "
        "cp.ValorOutrosAcres, cp.DtJurosApartir, cp.PercJurosApartir, cp.TipoJurosApartir, cp.ValorMulta, "
        "cp.ValorMultaApartir, cp.DtMultaApartir, cp.ValorAbatimento, cp.FK_CliFor, cp.DtPrevisaoPag, "
        "cp.DtVencimento, cli.Nome, sit.Descricao, cp.DtEmissao, cp.FK_ContaCorrente, cp.PK_CPag, cp.FK_Indice ");
    if (!CamposAdicionais.isEmpty())
        sql += QStringLiteral(",") + CamposAdicionais;
    sql += QStringLiteral(" FROM finCPag cp, finSituacao sit, AllCliFor cli ");
    if (!TabelasAdicionais.isEmpty())
        sql += QStringLiteral(", ") + TabelasAdicionais;
    sql += QStringLiteral(" WHERE (cp.FK_Situacao=sit.PK_Situacao AND cli.PK_Clifor = cp.FK_CliFor)"
                          " AND cp.fk_Situacao IN (") +
           SituacoesTitulo + QStringLiteral(") AND cp.FK_Empresas = ") + QString::number(empresa) +
           QStringLiteral(" ");
    if (!FiltroAdicional.isEmpty())
        sql += QStringLiteral(" AND ") + FiltroAdicional;

    // Every value typed by the user goes in as a parameter.
    QVariantMap parametros;
    if (chkDocEspecifico->isChecked()) {
        sql += QStringLiteral(" AND (UPPER(cp.numDocto) LIKE :NumDocto) ORDER BY ") + CampoPeriodo +
               QStringLiteral(" desc");
        parametros.insert(QStringLiteral("NumDocto"), NumDocto->text().trimmed().toUpper() + QLatin1Char('%'));
    } else {
        sql += QStringLiteral(" AND (") + CampoPeriodo + QStringLiteral(" BETWEEN :DtInicial AND :DtFinal) ");
        parametros.insert(QStringLiteral("DtInicial"), DataInicial());
        parametros.insert(QStringLiteral("DtFinal"), DataFinal());
        const qint64 fornecedor = Fornecedor();
        if (ForEspecifico->isChecked() && fornecedor != 0) {
            sql += QStringLiteral(" AND (cli.PK_Clifor = :PK_Clifor) ");
            parametros.insert(QStringLiteral("PK_Clifor"), fornecedor);
        }
        const double inicial = procpagar::Valor(qContaCorrenteBaixa, "VALORINICIAL").toDouble();
        const double final = procpagar::Valor(qContaCorrenteBaixa, "VALORFINAL").toDouble();
        if (inicial > 0 && final > 0) {
            sql += QStringLiteral(" AND (") + CampoFaixaValor +
                   QStringLiteral(" BETWEEN :ValorParcelaIni AND :ValorParcelaFim)");
            parametros.insert(QStringLiteral("ValorParcelaIni"), inicial);
            parametros.insert(QStringLiteral("ValorParcelaFim"), final);
        }
        const qint64 conta = ContaCorrente();
        if (!FK_CONTACORRENTEBAIXA->text().trimmed().isEmpty() && conta > 0) {
            sql += QStringLiteral(" AND (cp.FK_ContaCorrente = :FK_ContaCorrente)");
            parametros.insert(QStringLiteral("FK_ContaCorrente"), conta);
        }
        sql += QStringLiteral(" ORDER BY ") + CampoPeriodo;
    }
    try {
        ds->SetCommandText(sql);
        for (auto it = parametros.cbegin(); it != parametros.cend(); ++it)
            ds->SetParamByName(it.key(), it.value());
        ds->Open();
        dbg->Rebind();
    } catch (const std::exception& e) {
        ds->Close();
        Mensagem(QString::fromUtf8("Erro no filtro dos títulos !\r\n>> ") + QString::fromUtf8(e.what()));
    }
}

void TprocPagar::BotoesNavegacao(QHBoxLayout* linha, TKxClientDataSet* lista)
{
    const auto navega = [this, linha, lista](const char* nome, const char* texto, void (TKxClientDataSet::*passo)()) {
        auto* b = new QToolButton(tbsSelRegistros);
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(QString::fromLatin1(texto));
        linha->addWidget(b);
        connect(b, &QToolButton::clicked, this, [lista, passo] {
            if (lista->Active())
                (lista->*passo)();
        });
    };
    navega("btnPrimeiro", "|<", &TKxClientDataSet::First);
    navega("btnAnterior", "<", &TKxClientDataSet::Prior);
    navega("btnProximo", ">", &TKxClientDataSet::Next);
    navega("btnUltimo", ">|", &TKxClientDataSet::Last);
}

void TprocPagar::PaineisStatus(QBoxLayout* pagina, QLabel*& painel1, QLabel*& painel2)
{
    auto* status = new QHBoxLayout;
    painel1 = new QLabel(tbsSelRegistros);
    painel1->setObjectName(QStringLiteral("StatusPainel1"));
    painel2 = new QLabel(tbsSelRegistros);
    painel2->setObjectName(QStringLiteral("StatusPainel2"));
    for (QLabel* painel : {painel1, painel2}) {
        painel->setFrameShape(QFrame::StyledPanel);
        painel->setStyleSheet(QStringLiteral("color: red"));
    }
    status->addWidget(painel1, 2);
    status->addWidget(painel2, 1);
    pagina->addLayout(status);
}

void TprocPagar::ColunaSomenteLeitura(const char* campo, const char* titulo, int largura, bool visivel)
{
    TKxDbGridColumn c = TKxDbGridColumn::SomenteLeitura(QString::fromLatin1(campo), QString::fromUtf8(titulo), largura);
    c.Visible = visivel;
    dbg->Columns() << c;
}
