/*
 * Builds a wizard that releases a month of fiscal notes to a file through a stored EDI layout.
 * FormCreate fills the company and series lists and defaults the period to the current month. It
 * also binds the client and layout pickers to a one-row in-memory dataset, m_filtro. PodeAvancar
 * checks the filters with ConfereFiltros before the notes page. Showing that page runs
 * SelecionaNotas, which copies the filters into m_handle and lists its notes with a checkbox each.
 * Finish passes the handle, the path, the ticked keys and the type flags to Libera.
 */
#include "frmliberacaofiscallayoutedi.h"

#include "empresa.h"
#include "fiscaldao.h"
#include "fiscalfacade.h"
#include "fiscalhandle.h"
#include "grfrmpadraowizardpaginas.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "session.h"
#include "sqlcomando.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>

TFrmLiberacaoFiscalLayoutEdi::TFrmLiberacaoFiscalLayoutEdi(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
    , Libera(&TFiscalFacade::GeraArquivo)
    , m_handle(std::make_unique<TFiscalHandle>())
    , m_filtro(std::make_unique<TKxClientDataSet>())
{
    using namespace wizardpaginas;
    setObjectName(QStringLiteral("FrmLiberacaoFiscalLayoutEdi"));
    setWindowTitle(QStringLiteral("Liberação fiscal via Layout Edi"));
    resize(720, 520);
    m_dsFiltro = new TKxDataSource(this);
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Seleção de dados"));
    Label2->setText(QStringLiteral("Liberação fiscal via Layout Edi"));

    auto* dados = new QVBoxLayout;
    auto* linhaEmpresa = new QHBoxLayout;
    linhaEmpresa->addWidget(new QLabel(QStringLiteral("Empresa"), tsBegin));
    pkEmpresa = new QComboBox(tsBegin);
    pkEmpresa->setObjectName(QStringLiteral("pkEmpresa"));
    linhaEmpresa->addWidget(pkEmpresa, 1);
    dados->addLayout(linhaEmpresa);
    auto* linhaDatas = new QHBoxLayout;
    linhaDatas->addWidget(new QLabel(QStringLiteral("Período Inicial"), tsBegin));
    dtInicial = new QDateEdit(tsBegin);
    dtInicial->setObjectName(QStringLiteral("dtInicial"));
    dtInicial->setCalendarPopup(true);
    dtInicial->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    linhaDatas->addWidget(dtInicial);
    linhaDatas->addWidget(new QLabel(QStringLiteral("Período Final"), tsBegin));
    dtFinal = new QDateEdit(tsBegin);
    dtFinal->setObjectName(QStringLiteral("dtFinal"));
    dtFinal->setCalendarPopup(true);
    dtFinal->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    linhaDatas->addWidget(dtFinal);
    linhaDatas->addStretch();
    dados->addLayout(linhaDatas);
    auto* linhaPath = new QHBoxLayout;
    linhaPath->addWidget(new QLabel(QStringLiteral("Diretório / Nome do Arquivo"), tsBegin));
    edPath = new QLineEdit(tsBegin);
    edPath->setObjectName(QStringLiteral("edPath"));
    SpeedButton1 = new QToolButton(tsBegin);
    SpeedButton1->setText(QStringLiteral("..."));
    linhaPath->addWidget(edPath, 1);
    linhaPath->addWidget(SpeedButton1);
    dados->addLayout(linhaPath);
    connect(SpeedButton1, &QToolButton::clicked, this, [this] {
        // A save dialog, because the release writes this file. An extension-less name gets ".TXT"
        // added through the default suffix.
        QFileDialog dialogo(this, QString(), edPath->text(),
                            QStringLiteral("Arquivos texto (*.txt *.TXT);;Todos os arquivos (*.*)"));
        dialogo.setAcceptMode(QFileDialog::AcceptSave);
        dialogo.setDefaultSuffix(QStringLiteral("TXT"));
        if (dialogo.exec() == QDialog::Accepted && !dialogo.selectedFiles().isEmpty())
            edPath->setText(dialogo.selectedFiles().first());
    });
    FK_CliFor = new TKxLocateCode(tsBegin);
    FK_CliFor->setObjectName(QStringLiteral("FK_CliFor"));
    FK_CliFor->SetCaption(QStringLiteral("Informe o Cliente"));
    FK_CliFor->LocateTable = QStringLiteral("AllCliFor");
    FK_CliFor->SetLocateKeyField(QStringLiteral("Pk_CliFor"));
    FK_CliFor->SetLocateSearchFields(QStringLiteral("Nome;NomeResumido;CPF"));
    FK_CliFor->SetLocateDisplayField(QStringLiteral("Nome"));
    // Limits the picker to rows flagged as clients.
    FK_CliFor->SetLocateWhere(QStringLiteral("cliente = '1'"));
    dados->addWidget(FK_CliFor);
    pk_layout = new TKxLocateCode(tsBegin);
    pk_layout->setObjectName(QStringLiteral("pk_layout"));
    pk_layout->SetCaption(QStringLiteral("Layout"));
    pk_layout->LocateTable = QStringLiteral("AllEdiLayout");
    pk_layout->SetLocateKeyField(QStringLiteral("pk_edilayout"));
    pk_layout->SetLocateSearchFields(QStringLiteral("descricao"));
    pk_layout->SetLocateDisplayField(QStringLiteral("descricao"));
    dados->addWidget(pk_layout);
    auto* tipos = new QHBoxLayout;
    rgNFS = new QRadioButton(QStringLiteral("Saídas"), tsBegin);
    rgNFS->setObjectName(QStringLiteral("rgNFS"));
    rgNFS->setChecked(true);
    rgNFE = new QRadioButton(QStringLiteral("Entradas"), tsBegin);
    rgNFE->setObjectName(QStringLiteral("rgNFE"));
    rgTodas = new QRadioButton(QStringLiteral("Todas"), tsBegin);
    rgTodas->setObjectName(QStringLiteral("rgTodas"));
    tipos->addWidget(rgNFS);
    tipos->addWidget(rgNFE);
    tipos->addWidget(rgTodas);
    tipos->addWidget(new QLabel(QStringLiteral("Série"), tsBegin));
    serie = new QComboBox(tsBegin);
    serie->setObjectName(QStringLiteral("serie"));
    tipos->addWidget(serie, 1);
    dados->addLayout(tipos);
    Layout(tsBegin)->addLayout(dados);
    Layout(tsBegin)->addStretch();

    tbsNotas = NovaPagina(Pages, QStringLiteral("Notas a serem liberadas"), "tbsNotas");
    // Column 0 is the checkbox and also carries the note's key in Qt::UserRole. Columns 1–4 are
    // display only.
    dbgSelNotas = new QTableWidget(0, 5, tbsNotas);
    dbgSelNotas->setObjectName(QStringLiteral("dbgSelNotas"));
    dbgSelNotas->setHorizontalHeaderLabels({QStringLiteral("Seleciona"), QStringLiteral("Nota Fiscal"),
                                            QStringLiteral("Total Produtos"), QStringLiteral("Total Serviços"),
                                            QStringLiteral("Total Nota")});
    dbgSelNotas->horizontalHeader()->setStretchLastSection(true);
    Layout(tbsNotas)->addWidget(dbgSelNotas);
    auto* botoes = new QHBoxLayout;
    btnMarcarTodos = new QPushButton(QStringLiteral("&Marcar Todos"), tbsNotas);
    btnDesmarcarTodos = new QPushButton(QStringLiteral("&Desmarcar Todos"), tbsNotas);
    botoes->addWidget(btnMarcarTodos);
    botoes->addWidget(btnDesmarcarTodos);
    botoes->addStretch();
    Layout(tbsNotas)->addLayout(botoes);
    // Reads column 0 of every current row; SelecionaNotas fills that column with an item for each
    // row it inserts.
    const auto marca = [this](Qt::CheckState estado) {
        for (int i = 0; i < dbgSelNotas->rowCount(); ++i)
            dbgSelNotas->item(i, 0)->setCheckState(estado);
    };
    connect(btnMarcarTodos, &QPushButton::clicked, this, [marca] { marca(Qt::Checked); });
    connect(btnDesmarcarTodos, &QPushButton::clicked, this, [marca] { marca(Qt::Unchecked); });
    // Finish runs the release directly from the click, not from a page being shown.
    connect(btnFinish, &QPushButton::clicked, this, [this] { KxProtege([this] { Finaliza(); }); });
}

TFrmLiberacaoFiscalLayoutEdi::~TFrmLiberacaoFiscalLayoutEdi() = default;

void TFrmLiberacaoFiscalLayoutEdi::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    // The field names here must match those passed to SetDataField below and those read by
    // FieldByName in PodeAvancar and SelecionaNotas.
    for (const char* nome : {"Fk_CliFor", "Pk_Layout"}) {
        TKxFieldDef d;
        d.Name = QLatin1String(nome);
        d.DataType = ftInteger;
        m_filtro->FieldDefs().append(d);
    }
    m_filtro->CreateDataSet();
    // Appends the single row that both pickers edit. Until one is chosen its fields are null,
    // which readers treat as 0.
    m_filtro->Append();
    m_dsFiltro->SetDataSet(m_filtro.get());
    FK_CliFor->SetDataSource(m_dsFiltro);
    FK_CliFor->SetDataField(QStringLiteral("Fk_CliFor"));
    pk_layout->SetDataSource(m_dsFiltro);
    pk_layout->SetDataField(QStringLiteral("Pk_Layout"));

    const int empresa = RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
    for (const auto& linha : kxsql::Select(GetDefaultConnection(),
                                           QStringLiteral("SELECT PK_EMPRESAS, NOMEEMPRESA FROM ALLEMPRESAS ORDER BY 1")))
        pkEmpresa->addItem(kxsql::Text(linha.value(1)).trimmed(), int(kxsql::Key(linha.value(0))));
    // Each item's data is the company key, so findData selects the session's company. An unlisted
    // key gives index -1, an empty choice.
    pkEmpresa->setCurrentIndex(pkEmpresa->findData(empresa));

    // The default period is the whole current month by the connection's date: for a 30-day month,
    // day 1 to day 30. This passes the one-month rule.
    const QDate hoje = GetDefaultConnection()->DATE();
    dtInicial->setDate(QDate(hoje.year(), hoje.month(), 1));
    dtFinal->setDate(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));

    // "TODAS" comes first; the rest are "code-description" items, so CodigoSerie can recover the
    // code.
    serie->addItem(QStringLiteral("TODAS"));
    const TSqlComando series = TFiscalDAO::GetSqlSeries();
    for (const auto& linha : kxsql::Select(GetDefaultConnection(), series.Sql, series.Params))
        serie->addItem(kxsql::Text(linha.value(0)).trimmed() + u'-' + kxsql::Text(linha.value(1)).trimmed());
    serie->setCurrentIndex(0);
    SetPaginas({tsBegin, tbsNotas});
}

QString TFrmLiberacaoFiscalLayoutEdi::CodigoSerie(const QString& item)
{
    // section(u'-', 0, 0) keeps the text before the first '-': "1-NORMAL" gives "1", and "TODAS",
    // having no '-', is returned whole.
    return item.section(u'-', 0, 0).trimmed();
}

QString TFrmLiberacaoFiscalLayoutEdi::ConfereFiltros(const QString& caminho, const QDate& inicial, const QDate& final,
                                                     int layout)
{
    const QFileInfo info(caminho.trimmed());
    // absoluteDir resolves a relative path against the current directory, so "notas.txt" passes
    // when that directory exists.
    if (caminho.trimmed().isEmpty() || !info.absoluteDir().exists())
        return QStringLiteral("Diretório inválido");
    // A path ending in a separator, such as "C:/saida/", has an empty file name and stops here.
    if (info.fileName().isEmpty())
        return QStringLiteral("Necessário informar nome do arquivo");
    // Only the year and month are compared, so any two dates in the same month pass, and the 31st
    // of one month with the 1st of the next fails.
    if (inicial.year() != final.year() || inicial.month() != final.month())
        return QStringLiteral("Voce só pode liberar o período de 1 mês !");
    if (layout <= 0)
        return QStringLiteral("Layout não informado !");
    return QString();
}

bool TFrmLiberacaoFiscalLayoutEdi::PodeAvancar(QWidget* nextPage)
{
    // The checks apply only to the move onto the notes page.
    if (nextPage != tbsNotas)
        return true;
    const TKxField* layout = m_filtro->FieldByName(QStringLiteral("Pk_Layout"));
    const QString motivo = ConfereFiltros(edPath->text(), dtInicial->date(), dtFinal->date(),
                                          layout->IsNull() ? 0 : layout->AsInteger());
    if (motivo.isEmpty())
        return true;
    Mensagem(motivo);
    // The first word of the message picks the control to focus: the period message goes to the
    // start date, the layout message moves focus nowhere, and both path messages go to the path
    // field.
    if (motivo.startsWith(QLatin1String("Voce")))
        dtInicial->setFocus();
    else if (!motivo.startsWith(QLatin1String("Layout")))
        edPath->setFocus();
    return false;
}

void TFrmLiberacaoFiscalLayoutEdi::PaginaExibida(QWidget* sheet)
{
    if (sheet == tbsNotas)
        KxProtege([this] { SelecionaNotas(); });
}

void TFrmLiberacaoFiscalLayoutEdi::SelecionaNotas()
{
    const TKxField* cliente = m_filtro->FieldByName(QStringLiteral("Fk_CliFor"));
    const TKxField* layout = m_filtro->FieldByName(QStringLiteral("Pk_Layout"));
    m_handle->Empresa = pkEmpresa->currentData().toInt();
    m_handle->Cliente = cliente->IsNull() ? 0 : cliente->AsInteger();
    m_handle->DataInicial = dtInicial->date();
    m_handle->DataFinal = dtFinal->date();
    m_handle->Layout = layout->IsNull() ? 0 : layout->AsInteger();
    // The note kind is 1 for outgoing, 2 for incoming and 3 for all, taken from the radio that is
    // checked.
    const int tipo = rgNFS->isChecked() ? 1 : rgNFE->isChecked() ? 2 : 3;
    m_handle->CarregaNotas(tipo, CodigoSerie(serie->currentText()), false);
    // The grid is emptied before the null check, so an empty result still clears the rows of an
    // earlier visit.
    dbgSelNotas->setRowCount(0);
    TKxDataSet* notas = m_handle->ListaNotas();
    if (!notas)
        return;
    const auto valor = [&](const char* campo) {
        const TKxField* f = notas->FieldByName(QLatin1String(campo));
        // A null total shows "0,00". Otherwise the value is rescaled to two decimals and the point
        // becomes a comma, so 1234.5 shows "1234,50".
        return f->IsNull() ? QStringLiteral("0,00") : f->AsBCD().Rescaled(2).ToString().replace(u'.', u',');
    };
    for (notas->First(); !notas->Eof(); notas->Next()) {
        const int linha = dbgSelNotas->rowCount();
        dbgSelNotas->insertRow(linha);
        auto* marca = new QTableWidgetItem;
        marca->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        marca->setCheckState(Qt::Unchecked);
        // The trimmed key is stored on the checkbox item; NotasEscolhidas reads it back from
        // there.
        marca->setData(Qt::UserRole, notas->FieldByName(QStringLiteral("PK_PEDIDONOTA"))->AsString().trimmed());
        dbgSelNotas->setItem(linha, 0, marca);
        dbgSelNotas->setItem(linha, 1, new QTableWidgetItem(notas->FieldByName(QStringLiteral("NUMERO"))->AsString().trimmed()));
        dbgSelNotas->setItem(linha, 2, new QTableWidgetItem(valor("TOTALPRODUTO")));
        dbgSelNotas->setItem(linha, 3, new QTableWidgetItem(valor("TOTALSERVICO")));
        dbgSelNotas->setItem(linha, 4, new QTableWidgetItem(valor("TOTALGERAL")));
    }
}

QString TFrmLiberacaoFiscalLayoutEdi::NotasEscolhidas() const
{
    QStringList chaves;
    for (int i = 0; i < dbgSelNotas->rowCount(); ++i)
        if (dbgSelNotas->item(i, 0)->checkState() == Qt::Checked)
            chaves << dbgSelNotas->item(i, 0)->data(Qt::UserRole).toString();
    // For example, ticked keys 12 and 15 give "12,15"; no ticks give an empty string.
    return chaves.join(u',');
}

void TFrmLiberacaoFiscalLayoutEdi::Finaliza()
{
    // The three flags come straight from the radios, so exactly one of todas, saida and entrada is
    // true.
    Libera(*m_handle, edPath->text(), NotasEscolhidas(), CodigoSerie(serie->currentText()), rgTodas->isChecked(),
           rgNFS->isChecked(), rgNFE->isChecked());
}
