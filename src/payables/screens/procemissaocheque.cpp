/*
 * Lists write-offs of payable titles that wait for a cheque and prints those cheques, either one
 * per write-off, several per page, or one cheque for all the selected rows. CarregaBaixasPendentes
 * reads the rows into qTitulosEmissaoCheques and PreencheDatasVazias gives every row a date.
 * LinhaMudou copies the current row into the individual-info widgets, and their handlers write
 * back through GravaNaLinha, with m_sincronizando keeping the date editor from echoing.
 * ImprimeCheques picks a path, each path fills a TPrintCheque, and ExecutaGravando runs it in a
 * transaction and adds the printed titles to m_ocultos, which the dataset filter reads. After each
 * print run the list is read again.
 */
#include "procemissaocheque.h"

#include "chequebaixa.h"
#include "erpinfo.h"
#include "fincampos.h"
#include "fincpagdocbaixa.h"
#include "finlib.h"
#include "finpreferencia.h"
#include "grxmlprop.h"
#include "grxmlreader.h"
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
#include "kxrounding.h"
#include "printcheque.h"
#include "runtimesession.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

namespace procemissaocheque {

// Converts a UTF-8 literal, so captions and messages with accented letters show correctly.
QString U(const char* texto)
{
    return QString::fromUtf8(texto);
}

// Builds a field definition holding only a name and a type; it is used for the one-field in-memory
// account dataset.
TKxFieldDef Campo(const char* nome, TFieldType tipo)
{
    TKxFieldDef d;
    d.Name = QString::fromLatin1(nome);
    d.DataType = tipo;
    return d;
}

// The value is trimmed, so a padded column compares equal to a bare letter such as "E".
QString Texto(const TKxDataSet* ds, const char* campo)
{
    return ds->FieldByName(QString::fromLatin1(campo))->AsString().trimmed();
}

qint64 Inteiro(const TKxDataSet* ds, const char* campo)
{
    return ds->FieldByName(QString::fromLatin1(campo))->AsLargeInt();
}

// The title keys of a recorded run ("12,13,"), as numbers.
QSet<qint64> Chaves(const QString& lista)
{
    QSet<qint64> chaves;
    // SkipEmptyParts drops the pieces left by leading, trailing or doubled commas, so
    // ",12,13,,14," gives {12, 13, 14}.
    for (const QString& parte : lista.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 chave = parte.trimmed().toLongLong(&ok);
        // A piece that is not a number is dropped rather than raising an error.
        if (ok)
            chaves.insert(chave);
    }
    return chaves;
}

} // namespace procemissaocheque

// Builds the selection page widgets and wires their handlers. The datasets are created here but
// are only filled in FormCreate and ProcessPage.
TprocEmissaoCheque::TprocEmissaoCheque(QWidget* parent) : TprocPagar(parent)
{
    using namespace procemissaocheque;
    setObjectName(QStringLiteral("procEmissaoCheque"));
    SetCaption(U("Emissão de Cheques"));

    qTitulosEmissaoCheques = new TKxDataSet(this);
    qTitulosEmissaoCheques->Name = QStringLiteral("qTitulosEmissaoCheques");
    // Rows whose cheque was recorded stay out of sight until the list is read again.
    qTitulosEmissaoCheques->OnFilterRecord = [this](TKxClientDataSet* ds) {
        // m_ocultos is parsed again for every record the filter tests.
        return !Chaves(m_ocultos).contains(ds->FieldByName(QStringLiteral("PK_CPAG"))->AsLargeInt());
    };
    // Each reopen empties the hidden keys, so rows stay hidden only between a print run and the
    // next read.
    qTitulosEmissaoCheques->AfterOpen = [this](TKxClientDataSet*) { m_ocultos.clear(); };
    // Every row move refreshes the date and payee widgets from the new row.
    qTitulosEmissaoCheques->AfterScroll = [this](TKxClientDataSet*) { LinhaMudou(); };
    dsTitulos->SetDataSet(qTitulosEmissaoCheques);
    dbg->SetDataSource(dsTitulos);

    // An in-memory dataset with one FK_CONTACORRENTE field backs the account lookup below;
    // FormCreate gives it its single row.
    qContaCorrenteEmissaoCheque = new TKxDataSet(this);
    qContaCorrenteEmissaoCheque->setObjectName(QStringLiteral("qContaCorrenteEmissaoCheque"));
    qContaCorrenteEmissaoCheque->FieldDefs() = {Campo("FK_CONTACORRENTE", ftInteger)};
    auto* dsEmissao = new TKxDataSource(this);
    dsEmissao->SetDataSet(qContaCorrenteEmissaoCheque);

    // The page layout is assumed to be a QVBoxLayout. The option/account block goes in at index 1
    // and the search bar goes at the end.
    auto* pagina = qobject_cast<QVBoxLayout*>(tbsSelRegistros->layout());
    auto* meio = new QHBoxLayout;
    auto* esquerda = new QVBoxLayout;
    auto* rgAgruparCheques = new QGroupBox(U(" Opções na Emissão "), tbsSelRegistros);
    rgAgruparCheques->setObjectName(QStringLiteral("rgAgruparCheques"));
    auto* vOpcoes = new QVBoxLayout(rgAgruparCheques);
    rbIndividual = new QRadioButton(U("Emitir cheque individualmente"), rgAgruparCheques);
    rbIndividual->setObjectName(QStringLiteral("rbIndividual"));
    rbAgrupar = new QRadioButton(U("Agrupar títulos em único cheque"), rgAgruparCheques);
    rbAgrupar->setObjectName(QStringLiteral("rbAgrupar"));
    // Individual mode is the default, and the toggled signal below keeps grpIndividual in step
    // with it.
    rbIndividual->setChecked(true);
    vOpcoes->addWidget(rbIndividual);
    vOpcoes->addWidget(rbAgrupar);
    esquerda->addWidget(rgAgruparCheques);
    auto* grpConta = new QGroupBox(U("Conta Corrente para Emissão dos Cheques "), tbsSelRegistros);
    auto* hConta = new QHBoxLayout(grpConta);
    FK_CONTACORRENTECHEQUEEMISSAO = new TKxLocateCode(grpConta);
    FK_CONTACORRENTECHEQUEEMISSAO->setObjectName(QStringLiteral("FK_CONTACORRENTECHEQUEEMISSAO"));
    FK_CONTACORRENTECHEQUEEMISSAO->LocateTable = QStringLiteral("ViewAllContaCorrente");
    FK_CONTACORRENTECHEQUEEMISSAO->SetLocateKeyField(QStringLiteral("PK_CONTACORRENTE"));
    FK_CONTACORRENTECHEQUEEMISSAO->SetLocateSearchFields(QStringLiteral("Conta;PK_Bancos"));
    FK_CONTACORRENTECHEQUEEMISSAO->SetLocateDisplayField(QStringLiteral("Conta"));
    FK_CONTACORRENTECHEQUEEMISSAO->LocateListFields = QStringLiteral("CONTABANCO");
    // The lookup offers only the accounts of the session's company.
    FK_CONTACORRENTECHEQUEEMISSAO->SetLocateWhere(QStringLiteral("FK_Empresas = ") +
                                                  QString::number(RunTimeSession()->GetERPInfo()->IdEmpresa));
    FK_CONTACORRENTECHEQUEEMISSAO->SetDataSource(dsEmissao);
    FK_CONTACORRENTECHEQUEEMISSAO->SetDataField(QStringLiteral("FK_CONTACORRENTE"));
    hConta->addWidget(new QLabel(QStringLiteral("Conta Corrente"), grpConta));
    hConta->addWidget(FK_CONTACORRENTECHEQUEEMISSAO, 1);
    esquerda->addWidget(grpConta);
    meio->addLayout(esquerda, 1);

    // This group holds the per-row cheque data. It is visible only while "individual" is chosen.
    grpIndividual = new QGroupBox(U("Informações Individuais de cada Cheque "), tbsSelRegistros);
    grpIndividual->setObjectName(QStringLiteral("grpIndividual"));
    auto* gi = new QGridLayout(grpIndividual);
    chEmissao = new TKxDBEdit(grpIndividual);
    chEmissao->setObjectName(QStringLiteral("chEmissao"));
    // chEmissao is a read-only text mirror of the date; chdtp is where the date is edited.
    chEmissao->SetMascara(QStringLiteral("!99/99/9999;1; "));
    chEmissao->setMaxLength(10);
    chEmissao->setReadOnly(true);
    chdtp = new QDateEdit(grpIndividual);
    chdtp->setObjectName(QStringLiteral("chdtp"));
    chdtp->setCalendarPopup(true);
    chdtp->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    gi->addWidget(new QLabel(U("Data de Emissão"), grpIndividual), 0, 0);
    gi->addWidget(chEmissao, 0, 1);
    gi->addWidget(chdtp, 0, 2);
    cbEmissaoNaPrevisao = new QCheckBox(U("Emissão na Previsão de Pagto"), grpIndividual);
    cbEmissaoNaPrevisao->setObjectName(QStringLiteral("cbEmissaoNaPrevisao"));
    gi->addWidget(cbEmissaoNaPrevisao, 1, 1, 1, 2);
    gi->addWidget(new QLabel(QStringLiteral("Nominal a"), grpIndividual), 2, 0);
    auto* hNominal = new QHBoxLayout;
    rbFornecedor = new QRadioButton(QStringLiteral("Fornecedor"), grpIndividual);
    rbFornecedor->setObjectName(QStringLiteral("rbFornecedor"));
    rbBanco = new QRadioButton(QStringLiteral("Banco"), grpIndividual);
    rbBanco->setObjectName(QStringLiteral("rbBanco"));
    rbEspecificar = new QRadioButton(QStringLiteral("Especificar"), grpIndividual);
    rbEspecificar->setObjectName(QStringLiteral("rbEspecificar"));
    hNominal->addWidget(rbFornecedor);
    hNominal->addWidget(rbBanco);
    hNominal->addWidget(rbEspecificar);
    gi->addLayout(hNominal, 2, 1, 1, 2);
    // The payee editor is bound straight to CHFAVORECIDO of the current row. It is enabled only
    // for the "Especificar" choice.
    auto* favorecido = new TKxDBEdit(grpIndividual);
    favorecido->SetDataSource(dsTitulos);
    favorecido->SetDataField(QStringLiteral("CHFAVORECIDO"));
    chFavorecido = favorecido;
    chFavorecido->setObjectName(QStringLiteral("chFavorecido"));
    chFavorecido->setEnabled(false);
    gi->addWidget(new QLabel(QStringLiteral("Favorecido"), grpIndividual), 3, 0);
    gi->addWidget(chFavorecido, 3, 1, 1, 2);
    meio->addWidget(grpIndividual, 1);
    pagina->insertLayout(1, meio);

    auto* baixo = new QHBoxLayout;
    baixo->addWidget(new QLabel(QStringLiteral("Localizar Titulo"), tbsSelRegistros));
    breNumDocto = new QLineEdit(tbsSelRegistros);
    breNumDocto->setObjectName(QStringLiteral("breNumDocto"));
    baixo->addWidget(breNumDocto);
    btnLocalizar = new QToolButton(tbsSelRegistros);
    btnLocalizar->setObjectName(QStringLiteral("btnLocalizar"));
    btnLocalizar->setText(QStringLiteral("..."));
    btnLocalizar->setToolTip(QStringLiteral("localizar cheque"));
    baixo->addWidget(btnLocalizar);
    BotoesNavegacao(baixo, qTitulosEmissaoCheques);
    baixo->addStretch(1);
    btnImprimirIndividual = new QPushButton(QStringLiteral("Imprimir"), tbsSelRegistros);
    btnImprimirIndividual->setObjectName(QStringLiteral("btnImprimirIndividual"));
    btnImprimirIndividual->setEnabled(false);
    baixo->addWidget(btnImprimirIndividual);
    pagina->addLayout(baixo);
    PaineisStatus(pagina, StatusPainel1, StatusPainel2);
    resize(820, 620);

    // Selecting rows and the mark/unmark-all buttons all refresh the selection count and the print
    // button.
    dbg->OnAfterSelect = [this](TKxDbGrid*) { AtualizaSelecionados(); };
    connect(btMarcarTodos, &QPushButton::clicked, this, [this] { AtualizaSelecionados(); });
    connect(btDesmarcarTodos, &QPushButton::clicked, this, [this] { AtualizaSelecionados(); });
    connect(btnImprimirIndividual, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            ImprimeCheques();
        });
    });
    connect(btnLocalizar, &QToolButton::clicked, this, [this] { btnLocalizarClick(); });
    connect(breNumDocto, &QLineEdit::returnPressed, this, [this] { btnLocalizarClick(); });
    connect(rbFornecedor, &QRadioButton::clicked, this, [this] { rbFornecedorClick(); });
    connect(rbBanco, &QRadioButton::clicked, this, [this] { rbBancoClick(); });
    connect(rbEspecificar, &QRadioButton::clicked, this, [this] { rbEspecificarClick(); });
    connect(cbEmissaoNaPrevisao, &QCheckBox::clicked, this, [this] { cbEmissaoNaPrevisaoClick(); });
    // toggled fires on both check and uncheck, and the two radio buttons are exclusive, so every
    // switch of mode reaches rgAgruparChequesClick.
    connect(rbIndividual, &QRadioButton::toggled, this, [this] { rgAgruparChequesClick(); });
    // LinhaMudou sets chdtp while m_sincronizando is true. Without this guard, each row display
    // would write CHEMISSAO back and post the row.
    connect(chdtp, &QDateEdit::dateChanged, this, [this](const QDate& data) {
        if (m_sincronizando)
            return;
        chEmissao->setText(KxDateToStr(data));
        GravaNaLinha("CHEMISSAO", data);
    });
}

TprocEmissaoCheque::~TprocEmissaoCheque() = default;

// m_titulo is created before the base FormCreate runs.
void TprocEmissaoCheque::FormCreate()
{
    m_titulo = TEntidadeCustom::Create<TfinCPag>();
    TprocPagar::FormCreate();
    // These strings join each title to its write-off through the link table and keep only
    // write-offs with the listed type and situation codes. The value range is measured on the
    // write-off amount.
    TabelasAdicionais = QStringLiteral("finCPagDocBaixaLink Link, finCPagDocBaixa Baixa");
    FiltroAdicional = QStringLiteral(" cp.Pk_CPag=Link.Fk_CPag  AND Link.FK_CPagDocBaixa=Baixa.PK_CPagDocBaixa  AND "
                                     "Baixa.Fk_TipoDoc IN (20,30)  AND Baixa.Fk_Situacao=20 ");
    CamposAdicionais = QStringLiteral(" Baixa.ValorDoctoPag, Baixa.PK_CPagDocBaixa ");
    CampoFaixaValor = QStringLiteral("Baixa.ValorDoctoPag");
    SituacoesTitulo = QStringLiteral("20");
    // The account dataset is rebuilt empty and given one appended row, so the lookup has a record
    // to write into.
    qContaCorrenteEmissaoCheque->Close();
    qContaCorrenteEmissaoCheque->CreateDataSet();
    qContaCorrenteEmissaoCheque->Append();
    // The payables preferences are loaded once. CarregaBaixasPendentes and EmiteChequeAgrupado
    // read ChequePrevisaoPagto from them.
    m_preferencia = std::make_unique<TfinPreferencia>();
    m_preferencia->CarregaPreferencia(QStringLiteral("CP"));
    grpIndividual->setVisible(false);
}

// Returns 0 when the dataset is closed or the field is null. Callers treat any value of 0 or less
// as "no account".
qint64 TprocEmissaoCheque::ContaEmissao() const
{
    TKxField* f = qContaCorrenteEmissaoCheque->FieldByName(QStringLiteral("FK_CONTACORRENTE"));
    return qContaCorrenteEmissaoCheque->Active() && !f->IsNull() ? f->AsLargeInt() : 0;
}

// Edit is called only from browse state; in insert or edit state the value is written directly.
// Any conta of 0 or less clears the field.
void TprocEmissaoCheque::SetContaEmissao(qint64 conta)
{
    TKxDataSet* ds = qContaCorrenteEmissaoCheque;
    if (ds->State() == dsBrowse)
        ds->Edit();
    TKxField* f = ds->FieldByName(QStringLiteral("FK_CONTACORRENTE"));
    if (conta > 0)
        f->SetValue(conta);
    else
        f->Clear();
}

// Narrows the period to the single payment day and the filter to one account, then opens the
// selection page.
void TprocEmissaoCheque::Prepara(const QDate& pagamento, qint64 conta)
{
    SetPeriodo(pagamento, pagamento);
    SetContaCorrente(conta);
    FK_CONTACORRENTEBAIXA->setText(QString::number(conta));
    pgcProcess->setCurrentWidget(tbsSelRegistros);
}

bool TprocEmissaoCheque::TemContaFiltro() const
{
    return qContaCorrenteBaixa->Active() && ContaCorrente() > 0;
}

// On the first page, moving on requires an active filter account greater than zero.
void TprocEmissaoCheque::FK_CONTACORRENTEBAIXAExit()
{
    if (pgcProcess->currentIndex() == 0)
        SetCanContinue(TemContaFiltro());
}

void TprocEmissaoCheque::ValidateToContinue(QWidget* pagina)
{
    // The base validation runs first, so on page 0 the account check decides the final answer.
    TprocPagar::ValidateToContinue(pagina);
    if (pgcProcess->currentIndex() == 0)
        SetCanContinue(TemContaFiltro());
}

void TprocEmissaoCheque::ProcessPage()
{
    // The list is read again and its empty dates filled each time the selection page is processed.
    if (pgcProcess->currentWidget() == tbsSelRegistros) {
        CarregaBaixasPendentes();
        PreencheDatasVazias();
    }
    AtualizaStatus();
    TKxDataSet* conta = qContaCorrenteEmissaoCheque;
    // Any pending edit of the account row is cancelled and a fresh row appended. It then defaults
    // to the filter account: filter account 7 gives emission account 7, and no filter leaves the
    // field empty.
    if (conta->Active()) {
        if (conta->State() != dsBrowse)
            conta->Cancel();
        conta->Append();
        SetContaEmissao(TemContaFiltro() ? ContaCorrente() : 0);
    }
    // Re-applies the group's visibility for the current mode.
    rgAgruparChequesClick();
}

// Titles for this screen are the pending write-offs, not the base screen's title query.
void TprocEmissaoCheque::CarregaTitulos()
{
    CarregaBaixasPendentes();
}

// The filter is switched off while the dataset is closed and reopened, then switched on again
// after Open. AfterOpen has emptied m_ocultos by then, so every row read shows.
void TprocEmissaoCheque::CarregaBaixasPendentes()
{
    TKxDataSet* ds = qTitulosEmissaoCheques;
    ds->SetFiltered(false);
    ds->Close();
    QString sql = QStringLiteral(
        "SELECT cpag.numdocto, cpag.valorparcela, cpag.fk_indice, cpag.fk_clifor, cpag.descricao AS DESCRICAOTITULO, "
        "cpag.dtprevisaopag, cpag.dtvencimento, cli.nome, sit.descricao, cpag.dtemissao, cpag.fk_contacorrente, "
        "baixa.pk_cpagdocbaixa, baixa.dtemissaodocto, cpag.pk_cpag, cc.pk_bancos, ");
    // The cheque is dated on the write-off's document date, else on the
    // payment forecast (when the preference says so) or today.
    if (m_preferencia && m_preferencia->ChequePrevisaoPagto())
        sql += QStringLiteral(" COALESCE(CAST(baixa.dtemissaodocto AS DATE), CAST(cpag.dtprevisaopag AS DATE)) "
                              "AS CHEMISSAO, ");
    else
        sql += QStringLiteral(" COALESCE(CAST(baixa.dtemissaodocto AS DATE), CURRENT_DATE) AS CHEMISSAO, ");
    // CHFAVORECIDO and CHNOMINALA start as the supplier name and 'F'. Changes made to them on
    // screen stay in the client dataset and are only passed into the printed cheque.
    sql += QStringLiteral(
        " CAST(cli.nome AS VARCHAR(100)) AS CHFAVORECIDO, CAST('F' AS CHAR(1)) AS CHNOMINALA "
        " FROM fincpag cpag, finsituacao sit, allclifor cli, fincpagdocbaixa baixa, fincpagdocbaixalink link, "
        "viewallcontacorrente cc WHERE (cpag.fk_situacao = sit.pk_situacao AND cli.pk_clifor = cpag.fk_clifor "
        "AND cpag.pk_cpag = link.fk_cpag AND link.fk_cpagdocbaixa = baixa.pk_cpagdocbaixa "
        "AND baixa.fk_contacorrente = cc.pk_contacorrente) AND baixa.fk_situacao = 20 "
        "AND cpag.fk_empresas = :EMPRESA ");
    QVariantMap parametros{{QStringLiteral("EMPRESA"), RunTimeSession()->GetERPInfo()->IdEmpresa}};
    // The account condition is added only when the filter dataset is open and holds an account
    // above zero.
    const qint64 conta = TemContaFiltro() ? ContaCorrente() : 0;
    if (conta > 0) {
        sql += QStringLiteral(" AND baixa.fk_contacorrente = :CONTA ");
        parametros.insert(QStringLiteral("CONTA"), conta);
    }
    // In document mode the dates, supplier and value range are ignored. The trailing % makes "123"
    // match "123", "1234" or "123/1".
    if (chkDocEspecifico->isChecked()) {
        sql += QStringLiteral(" AND (cpag.NUMDOCTO LIKE :NUMDOCTO) ORDER BY baixa.DTPAGAMENTO, baixa.PK_CPAGDOCBAIXA");
        parametros.insert(QStringLiteral("NUMDOCTO"), NumDocto->text().trimmed() + QLatin1Char('%'));
    } else {
        sql += QStringLiteral(" AND (baixa.DTPAGAMENTO BETWEEN :DtPagamentoIni AND :DtPagamentoFim) ");
        parametros.insert(QStringLiteral("DtPagamentoIni"), DataInicial());
        parametros.insert(QStringLiteral("DtPagamentoFim"), DataFinal());
        const qint64 fornecedor = Fornecedor();
        if (ForEspecifico->isChecked() && fornecedor != 0) {
            sql += QStringLiteral(" AND cli.PK_Clifor = :PK_CLIFOR ");
            parametros.insert(QStringLiteral("PK_CLIFOR"), fornecedor);
        }
        // The value range applies only when both bounds are positive, so 0 to 500 adds no value
        // condition at all.
        const TKxField* ini = qContaCorrenteBaixa->FieldByName(QStringLiteral("VALORINICIAL"));
        const TKxField* fim = qContaCorrenteBaixa->FieldByName(QStringLiteral("VALORFINAL"));
        const double inicial = ini->IsNull() ? 0 : ini->AsFloat();
        const double final = fim->IsNull() ? 0 : fim->AsFloat();
        if (inicial > 0 && final > 0) {
            sql += QStringLiteral(" AND (cpag.valorparcela BETWEEN :ValorParcelaIni AND :ValorParcelaFim)");
            parametros.insert(QStringLiteral("ValorParcelaIni"), inicial);
            parametros.insert(QStringLiteral("ValorParcelaFim"), final);
        }
        sql += QStringLiteral(" ORDER BY baixa.dtpagamento, baixa.pk_cpagdocbaixa");
    }
    // On a failed open the dataset is closed and the error shown, and the method returns before
    // the columns are rebuilt.
    try {
        ds->SetCommandText(sql);
        for (auto it = parametros.cbegin(); it != parametros.cend(); ++it)
            ds->SetParamByName(it.key(), it.value());
        ds->Open();
        ds->SetFiltered(true);
        // Any earlier selection is cleared after each read.
        dbg->SelectAllRows(false);
        dbg->Rebind();
    } catch (const std::exception& e) {
        ds->Close();
        const auto* erro = dynamic_cast<const EKxError*>(&e);
        Mensagem(procemissaocheque::U("Erro no filtro dos registros p/ emissão de cheques !\r\n>> ") +
                 (erro ? erro->Message() : QString::fromLocal8Bit(e.what())));
        return;
    }
    // The grid columns are rebuilt on every successful read.
    dbg->Columns().clear();
    ColunaSomenteLeitura("NUMDOCTO", "Número Título", 90);
    ColunaSomenteLeitura("DESCRICAOTITULO", "Descrição do Título", 160);
    ColunaSomenteLeitura("VALORPARCELA", "Valor Titulo", 80);
    ColunaSomenteLeitura("FK_CLIFOR", "Cód.Forn.", 60, false);
    ColunaSomenteLeitura("NOME", "Nome Fornecedor", 160);
    ColunaSomenteLeitura("DTPREVISAOPAG", "Previsão Pagto.", 80);
    ColunaSomenteLeitura("DTVENCIMENTO", "Dt.Vencto.", 80);
    ColunaSomenteLeitura("DESCRICAO", "Situação", 100);
    ColunaSomenteLeitura("DTEMISSAO", "Dt. Emissão", 80);
    ColunaSomenteLeitura("PK_CPAGDOCBAIXA", "ID", 60);
    dbg->ColumnsChanged();
}

// CHEMISSAO comes back null only when the SQL fallback found no date (no document date and no
// forecast under the preference). Such rows get the server's current date.
void TprocEmissaoCheque::PreencheDatasVazias()
{
    TKxDataSet* ds = qTitulosEmissaoCheques;
    if (!ds->Active())
        return;
    const QDate hoje = fincampos::AgoraServidor(TKxConnection::GetDefault()).date();
    // Controls are disabled while rows are edited and posted one by one. The walk ends on the
    // first row, and LinhaMudou shows that row.
    ds->DisableControls();
    for (ds->First(); !ds->Eof(); ds->Next()) {
        TKxField* f = ds->FieldByName(QStringLiteral("CHEMISSAO"));
        if (f->IsNull()) {
            ds->Edit();
            f->SetValue(hoje);
            ds->Post();
        }
    }
    ds->EnableControls();
    ds->First();
    LinhaMudou();
}

void TprocEmissaoCheque::AtualizaStatus()
{
    TKxDataSet* ds = qTitulosEmissaoCheques;
    const int linhas = ds->Active() ? ds->RecordCount() : 0;
    // The count is zero-padded to three digits, so 7 rows show as "  007".
    StatusPainel1->setText(QStringLiteral("  %1").arg(linhas, 3, 10, QLatin1Char('0')) +
                           procemissaocheque::U(" cheque(s) pendente(s) p/ emissão ..."));
    AtualizaSelecionados();
}

void TprocEmissaoCheque::AtualizaSelecionados()
{
    const int selecionados = dbg->SelectedCount();
    StatusPainel2->setText(QStringLiteral(" %1 reg(s). selecionado(s)").arg(selecionados));
    // Printing needs an open list and at least one marked row.
    btnImprimirIndividual->setEnabled(qTitulosEmissaoCheques->Active() && selecionados > 0);
}

// Does nothing when the list is closed or empty. Each value is posted at once, and calling this
// while the row is already being edited posts those pending changes too.
void TprocEmissaoCheque::GravaNaLinha(const char* campo, const QVariant& valor)
{
    TKxDataSet* ds = qTitulosEmissaoCheques;
    if (!ds->Active() || ds->IsEmpty())
        return;
    if (ds->State() == dsBrowse)
        ds->Edit();
    ds->FieldByName(QString::fromLatin1(campo))->SetValue(valor);
    ds->Post();
}

// Copies the row's date and payee choice into the widgets while m_sincronizando is set.
void TprocEmissaoCheque::LinhaMudou()
{
    TKxDataSet* ds = qTitulosEmissaoCheques;
    if (!ds->Active() || ds->IsEmpty())
        return;
    m_sincronizando = true;
    const QDate emissao = ds->FieldByName(QStringLiteral("CHEMISSAO"))->AsDate();
    const QDate previsao = ds->FieldByName(QStringLiteral("DTPREVISAOPAG"))->AsDate();
    // An invalid date clears the text but leaves chdtp on its previous date.
    chEmissao->setText(emissao.isValid() ? KxDateToStr(emissao) : QString());
    if (emissao.isValid())
        chdtp->setDate(emissao);
    // The checkbox shows checked only when the cheque date equals the payment forecast.
    cbEmissaoNaPrevisao->setChecked(emissao.isValid() && emissao == previsao);
    // Any code other than "B" or "E", empty included, selects Fornecedor.
    const QString tipo = procemissaocheque::Texto(ds, "CHNOMINALA");
    (tipo == QLatin1String("B") ? rbBanco : tipo == QLatin1String("E") ? rbEspecificar : rbFornecedor)
        ->setChecked(true);
    chFavorecido->setEnabled(tipo == QLatin1String("E"));
    m_sincronizando = false;
}

void TprocEmissaoCheque::rbFornecedorClick()
{
    // The editor is disabled even when there is no row to write to.
    chFavorecido->setEnabled(false);
    TKxDataSet* ds = qTitulosEmissaoCheques;
    if (!ds->Active() || ds->IsEmpty())
        return;
    // The payee goes back to the supplier name read from the row.
    GravaNaLinha("CHFAVORECIDO", procemissaocheque::Texto(ds, "NOME"));
    GravaNaLinha("CHNOMINALA", QStringLiteral("F"));
}

void TprocEmissaoCheque::rbBancoClick()
{
    chFavorecido->setEnabled(false);
    // A fixed payee text is stored for the bank choice.
    GravaNaLinha("CHFAVORECIDO", QStringLiteral("BANCO EMISSOR DO CHEQUE"));
    GravaNaLinha("CHNOMINALA", QStringLiteral("B"));
}

void TprocEmissaoCheque::rbEspecificarClick()
{
    // Whatever CHFAVORECIDO already holds is kept, and the user types over it in the enabled
    // editor.
    chFavorecido->setEnabled(true);
    GravaNaLinha("CHNOMINALA", QStringLiteral("E"));
}

void TprocEmissaoCheque::cbEmissaoNaPrevisaoClick()
{
    TKxDataSet* ds = qTitulosEmissaoCheques;
    // Unchecking changes nothing; the current date stays. Checking copies the forecast into
    // CHEMISSAO, and LinhaMudou then redraws the date widgets.
    if (!cbEmissaoNaPrevisao->isChecked() || !ds->Active() || ds->IsEmpty())
        return;
    GravaNaLinha("CHEMISSAO", ds->FieldByName(QStringLiteral("DTPREVISAOPAG"))->Value());
    LinhaMudou();
}

void TprocEmissaoCheque::rgAgruparChequesClick()
{
    grpIndividual->setVisible(rbIndividual->isChecked());
}

void TprocEmissaoCheque::btnLocalizarClick()
{
    const QString texto = breNumDocto->text().trimmed();
    TKxDataSet* ds = qTitulosEmissaoCheques;
    // On an empty text, a closed list or no match, a message is shown and focus goes back to the
    // search box.
    if (!ds->Active() || !ds->Locate(QStringLiteral("NUMDOCTO"), texto)) {
        Mensagem(procemissaocheque::U("Título ") + texto + procemissaocheque::U(" não localizado !"));
        breNumDocto->setFocus();
        return;
    }
    AtualizaSelecionados();
}

// Fills one cheque from the current row. The comma expression attaches the title to its write-off
// before loading the write-off, and failing to load either one throws.
void TprocEmissaoCheque::PreparaCheque(TPrintCheque& cheque)
{
    using namespace procemissaocheque;
    TKxDataSet* ds = qTitulosEmissaoCheques;
    const qint64 chaveTitulo = Inteiro(ds, "PK_CPAG");
    const qint64 chaveBaixa = Inteiro(ds, "PK_CPAGDOCBAIXA");
    TfinCPagDocBaixa* baixa = m_titulo->DocBaixa();
    if (!m_titulo->Load(chaveTitulo) || (baixa->SetTitulo(m_titulo.get()), !baixa->Load(chaveBaixa)))
        throw EKxError(U("-Não foi localizado a baixa do titulo de id %1 ").arg(chaveTitulo));
    const qint64 conta = ContaEmissao();
    const QString tipo = Texto(ds, "CHNOMINALA");
    cheque.Baixas = QString::number(chaveBaixa);
    cheque.DataEmissao = ds->FieldByName(QStringLiteral("CHEMISSAO"))->AsDate();
    // The cheque carries the write-off's net value, not the title's parcel value.
    cheque.Valor = baixa->ValorLiquido();
    // The edited CHFAVORECIDO is used only for "E"; any other code prints the supplier name.
    cheque.Favorecido = tipo == QLatin1String("E") ? Texto(ds, "CHFAVORECIDO") : Texto(ds, "NOME");
    // For "E" the payee type is what finlib::DescricaoTipoCliFor returns for the row's FK_CLIFOR
    // key; otherwise it is the letter "B" or "F".
    cheque.TipoFavorecido = tipo == QLatin1String("E") ? finlib::DescricaoTipoCliFor(int(Inteiro(ds, "FK_CLIFOR")))
                            : tipo == QLatin1String("B") ? QStringLiteral("B")
                                                         : QStringLiteral("F");
    cheque.Descricao = Texto(ds, "DESCRICAOTITULO");
    cheque.Banco = chequebaixa::BancoDaConta(conta);
    cheque.ContaCorrente = conta;
    // State and municipality are set only when the session has local info.
    if (const TLocalInfo* local = RunTimeSession()->GetERPInfo()->LocalInfo.get()) {
        cheque.Estado = local->Estado;
        cheque.SetMunicipio(local->Municipio);
    }
    cheque.CPag = chaveTitulo;
    cheque.CliFor = Inteiro(ds, "FK_CLIFOR");
    cheque.Indice = Texto(ds, "FK_INDICE");
}

void TprocEmissaoCheque::ImprimeCheques()
{
    TKxDataSet* ds = qTitulosEmissaoCheques;
    // Nothing happens without an open list and a marked row. An issuing account is required before
    // any cheque is built.
    if (!ds->Active() || dbg->SelectedCount() == 0)
        return;
    if (ContaEmissao() <= 0) {
        Mensagem(procemissaocheque::U("Informe a conta corrente para emissão dos cheques!"));
        FK_CONTACORRENTECHEQUEEMISSAO->setFocus();
        return;
    }
    // termina reloads the list, which also empties m_ocultos through AfterOpen, refills dates and
    // clears the selection.
    const auto termina = [this, ds] {
        AtualizaStatus();
        ds->Close();
        CarregaBaixasPendentes();
        PreencheDatasVazias();
        dbg->SelectAllRows(false);
        AtualizaStatus();
    };
    try {
        TPrintCheque cheque;
        cheque.Owner = this;
        cheque.LimpaCheques();
        // Outside grouped mode the layout is loaded first because its cheques per page decides the
        // path. More than one per page goes through a batch with no emission screen; otherwise
        // each cheque is printed on its own.
        if (rbAgrupar->isChecked()) {
            EmiteChequeAgrupado(cheque);
        } else {
            cheque.ContaCorrente = ContaEmissao();
            cheque.Banco = chequebaixa::BancoDaConta(cheque.ContaCorrente);
            cheque.CarregaLayout();
            if (cheque.QtdChequesPorPagina > 1)
                EmiteChequesEmLote(cheque);
            else
                EmiteChequesIndividuais(cheque);
        }
    } catch (...) {
        // The list is reloaded even when printing throws, and then the exception continues upward.
        termina();
        throw;
    }
    termina();
}

bool TprocEmissaoCheque::ExecutaGravando(TPrintCheque& cheque)
{
    // The optional AntesDeImprimir hook sees every cheque run before it executes.
    if (AntesDeImprimir)
        AntesDeImprimir(cheque);
    {
        TKxTransacao tx(TKxConnection::GetDefault());
        try {
            // When Executa returns false the method returns false without committing, and no keys
            // are hidden.
            if (!cheque.Executa())
                return false;
        } catch (const EKxAbort&) {
            // EKxAbort passes through untouched. Any other error rolls back and is rethrown with a
            // notice that the printed cheques will be ignored.
            throw;
        } catch (const std::exception& e) {
            tx.Rollback();
            const auto* erro = dynamic_cast<const EKxError*>(&e);
            throw EKxError(procemissaocheque::U("-Os cheques emitidos serão ignorados pelo sistema.\r\n") +
                           (erro ? erro->Message() : QString::fromLocal8Bit(e.what())));
        }
        tx.Commit();
    }
    // Kept as a list of keys: a row is hidden by its own key, never because
    // its key is a piece of another one's text.
    m_ocultos += QLatin1Char(',') + cheque.Titulos;
    if (qTitulosEmissaoCheques->Active())
        qTitulosEmissaoCheques->Refresh();
    return true;
}

void TprocEmissaoCheque::ImprimeCopiaSePedida(TPrintCheque& cheque)
{
    // A copy is printed only when the ImprimirCopia property exists, reads as a boolean and is
    // true. A missing property or one that does not read as a boolean means no copy.
    TGRXMLProp* copia = cheque.Params()->FindProp(QStringLiteral("ImprimirCopia"));
    bool imprime = false;
    if (!copia || !TGRXMLProp::TextToBool(copia->Value(), &imprime) || !imprime)
        return;
    chequebaixa::ImprimeCopia(cheque);
}

void TprocEmissaoCheque::EmiteChequesEmLote(TPrintCheque& cheque)
{
    TKxDataSet* ds = qTitulosEmissaoCheques;
    cheque.MostraTelaEmissao = false;
    // Numbers run on from the account's next cheque: with next 501 and three marked rows, the
    // cheques are 501, 502 and 503.
    qint64 numero = cheque.ProximoCheque(ContaEmissao());
    const QVector<TKxBookmark> marcados = dbg->SelectedBookmarks();
    // Rows are walked in dataset order, so cheques follow the grid order rather than the order of
    // marking.
    for (ds->First(); !ds->Eof(); ds->Next()) {
        if (!marcados.contains(ds->GetBookmark()))
            continue;
        PreparaCheque(cheque);
        cheque.NumCheque = QString::number(numero++);
        cheque.AdicionaCheque();
    }
    // When nothing was added, no run executes and nothing is hidden.
    if (cheque.QtdCheques() == 0)
        return;
    cheque.Primeiro();
    cheque.Proximo();
    // The copy is printed only after a committed run.
    if (ExecutaGravando(cheque))
        ImprimeCopiaSePedida(cheque);
}

void TprocEmissaoCheque::EmiteChequesIndividuais(TPrintCheque& cheque)
{
    TKxDataSet* ds = qTitulosEmissaoCheques;
    qint64 numero = cheque.ProximoCheque(ContaEmissao());
    // The write-off keys are gathered before any printing, because each ExecutaGravando refreshes
    // the dataset and would disturb a First/Next walk.
    QVector<qint64> baixas;
    const QVector<TKxBookmark> marcados = dbg->SelectedBookmarks();
    for (ds->First(); !ds->Eof(); ds->Next())
        if (marcados.contains(ds->GetBookmark()))
            baixas << procemissaocheque::Inteiro(ds, "PK_CPAGDOCBAIXA");
    for (const qint64 baixa : baixas) {
        // Rows that can no longer be located are skipped and use no number.
        if (!ds->Locate(QStringLiteral("PK_CPAGDOCBAIXA"), baixa))
            continue;
        // Each write-off gets its own run with the emission screen shown.
        cheque.LimpaCheques();
        PreparaCheque(cheque);
        cheque.NumCheque = QString::number(numero++);
        cheque.MostraTelaEmissao = true;
        // The first run that does not execute stops all the remaining cheques.
        if (!ExecutaGravando(cheque))
            break;
        ImprimeCopiaSePedida(cheque);
    }
}

// Totals the net values of every marked write-off into one cheque after the user confirms. With no
// marked rows, it returns before asking.
void TprocEmissaoCheque::EmiteChequeAgrupado(TPrintCheque& cheque)
{
    using namespace procemissaocheque;
    TKxDataSet* ds = qTitulosEmissaoCheques;
    TKxDecimal total;
    QString baixas;
    QString indice;
    QDate previsao;
    const QVector<TKxBookmark> marcados = dbg->SelectedBookmarks();
    for (ds->First(); !ds->Eof(); ds->Next()) {
        if (!marcados.contains(ds->GetBookmark()))
            continue;
        const qint64 chaveTitulo = Inteiro(ds, "PK_CPAG");
        const qint64 chaveBaixa = Inteiro(ds, "PK_CPAGDOCBAIXA");
        TfinCPagDocBaixa* baixa = m_titulo->DocBaixa();
        // Each title and write-off is loaded as in PreparaCheque, and a failure throws before
        // anything is printed.
        if (!m_titulo->Load(chaveTitulo) || (baixa->SetTitulo(m_titulo.get()), !baixa->Load(chaveBaixa)))
            throw EKxError(U("-Não foi localizado a baixa do titulo de id %1 ").arg(chaveTitulo));
        // Keys build up as "5,9," in row order, and the index kept is the one from the last marked
        // row.
        baixas += QString::number(chaveBaixa) + QLatin1Char(',');
        indice = Texto(ds, "FK_INDICE");
        total = total + baixa->ValorLiquido();
        const QDate data = ds->FieldByName(QStringLiteral("DTPREVISAOPAG"))->AsDate();
        // The latest valid forecast wins: 10/03 and 15/03 give 15/03.
        if (data.isValid() && (!previsao.isValid() || data > previsao))
            previsao = data;
    }
    if (baixas.isEmpty())
        return;
    const QString mascara = GetMascaraValor();
    // The total is shown with the configured value mask, or as money when no mask is set.
    const QString valor = mascara.isEmpty() ? FormatMoney(total.ToDouble()) : FormatByMask(mascara, total.ToDouble());
    if (Pergunta(U("<< Todos títulos serão agrupados em um\r\nunico cheque, no valor total de R$ ") + valor +
                 U(" >>\r\n\r\nCONFIRMA IMPRESSÃO ?")) != IDYES)
        return;
    const qint64 conta = ContaEmissao();
    cheque.ContaCorrente = conta;
    cheque.Banco = chequebaixa::BancoDaConta(conta);
    cheque.CarregaLayout();
    // The forecast date is used only when the preference is set and some row had a valid forecast;
    // otherwise the date is the server's current date.
    cheque.DataEmissao = m_preferencia && m_preferencia->ChequePrevisaoPagto() && previsao.isValid()
                             ? previsao
                             : fincampos::AgoraServidor(TKxConnection::GetDefault()).date();
    cheque.Valor = total;
    // Payee, supplier and title are left empty because the cheque covers several titles.
    cheque.Favorecido.clear();
    cheque.TipoFavorecido.clear();
    if (const TLocalInfo* local = RunTimeSession()->GetERPInfo()->LocalInfo.get()) {
        cheque.Estado = local->Estado;
        cheque.SetMunicipio(local->Municipio);
    }
    cheque.CliFor = 0;
    cheque.CPag = 0;
    cheque.Indice = indice;
    cheque.Baixas = baixas;
    // The grouped cheque takes the account's next number.
    cheque.NumCheque = QString::number(cheque.ProximoCheque(conta));
    cheque.MostraTelaEmissao = true;
    if (ExecutaGravando(cheque))
        ImprimeCopiaSePedida(cheque);
}
