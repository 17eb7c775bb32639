/*
 * Shows a stored report's output for the current record inside a screen and mails it. ExecuteQuery
 * chooses by the stored data. Without "<ROOT>", it exports a PDF through the report host and opens
 * the mail form at once. Otherwise Runner renders JPEG pages with the record's fields as
 * parameters, and the second output file is shown. ShowFile splits the path, ParsePageName turns a
 * paged name into a pattern, and GoPage loads the picture and sets the buttons. Enviar uses the
 * replaceable Runner, ClientContacts and ShowMail to fill and show the mail form.
 */
#include "fraquerybrowser.h"

#include "clifordao.h"
#include "config.h"
#include "geradorrelatorio.h"
#include "grmain.h"
#include "kovareports.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxprotege.h"
#include "sqlcomando.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Placeholder in m_pattern that ShownFile and GoPage replace with a page number.
const QString kPageNo = QStringLiteral("{%PAGENO%}");

QString FieldText(TKxDataSet* dataSet, const char* name)
{
    TKxField* field = dataSet ? dataSet->FindField(QString::fromLatin1(name)) : nullptr;
    // Empty when there is no data set, no such field or a null value; otherwise the value,
    // trimmed.
    return field && !field->IsNull() ? field->AsString().trimmed() : QString();
}

} // namespace

TFraQueryBrowser::TFraQueryBrowser(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TFraQueryBrowser"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    const auto button = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        bar->addWidget(b);
        return b;
    };
    btnVoltar = button("btnVoltar", QStringLiteral("&Voltar"));
    btnAvancar = button("btnAvancar", QStringLiteral("&Avançar"));
    btnEnviar = button("btnEnviar", QStringLiteral("Enviar "));
    bar->addStretch();
    btnFechar = button("btnFechar", QStringLiteral("&Fechar"));
    layout->addLayout(bar);
    Browser = new QScrollArea(this);
    Browser->setObjectName(QStringLiteral("Browser"));
    Browser->setBackgroundRole(QPalette::Dark);
    PageView = new QLabel(Browser);
    PageView->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Browser->setWidget(PageView);
    Browser->setWidgetResizable(true);
    layout->addWidget(Browser, 1);
    // Paging stays off until a paged file is shown.
    btnVoltar->setEnabled(false);
    btnAvancar->setEnabled(false);
    connect(btnVoltar, &QPushButton::clicked, this, [this] { KxProtege([this] { GoPage(-1); }); });
    connect(btnAvancar, &QPushButton::clicked, this, [this] { KxProtege([this] { GoPage(1); }); });
    connect(btnEnviar, &QPushButton::clicked, this, [this] { KxProtege([this] { Enviar(); }); });

    Runner = [](const QString& key, const QStringList& params, TGRReportRenderOutFiles& files,
                TGRReportPrintMode mode) { TGRMain::ExecuteQuery(key, params, files, false, roNone, mode); };
    ClientContacts = [](qint64 cliFor) {
        TEmailContactArray contacts;
        // Takes NOME and EMAIL from each contact row of the client, trimmed; Enviar drops the ones
        // without an e-mail.
        std::unique_ptr<TKxDataSet> rows = TCliForDAO::SqlContatos(cliFor, false, 0).CriaQuery();
        rows->Open();
        for (rows->First(); !rows->Eof(); rows->Next())
            contacts.append({rows->FieldByName(QStringLiteral("NOME"))->AsString().trimmed(),
                             rows->FieldByName(QStringLiteral("EMAIL"))->AsString().trimmed()});
        return contacts;
    };
    ShowMail = [](TfrmEnviarEmail& form) { form.exec(); };
}

TFraQueryBrowser::~TFraQueryBrowser() = default;

void TFraQueryBrowser::AttachToSheet(QWidget* sheet)
{
    // The frame becomes a child of the sheet, joins its layout when it has one and starts sized to
    // its contents rectangle; a null sheet leaves it parentless and just shown.
    setParent(sheet);
    if (sheet) {
        if (QLayout* layout = sheet->layout())
            layout->addWidget(this);
        setGeometry(sheet->contentsRect());
    }
    show();
    raise();
}

QStringList TFraQueryBrowser::ParamTexts() const
{
    // Without a record the preset texts pass through unchanged; with one, each non-null field
    // gives "table.field=value", so field F holding 12 in table T gives "T.F=12".
    if (!m_dataSet)
        return PresetParams;
    QStringList texts;
    const QString table = m_dataSet->TableName();
    for (int i = 0; i < m_dataSet->FieldCount(); ++i) {
        TKxField* field = m_dataSet->Fields(i);
        if (!field->IsNull())
            texts << table + QLatin1Char('.') + field->FieldName() + QLatin1Char('=') + field->AsString();
    }
    return texts;
}

void TFraQueryBrowser::ExecuteQuery(const QString& key)
{
    // Cleared first, since GoPage and Enviar treat the shown file as a PDF while it is set.
    m_pdf = false;
    const QString data = TGeradorRelatorio::DadosConsulta(key);
    if (!data.contains(QLatin1String("<ROOT>"))) {
        // A report the host builds: written as the order's PDF, then mailed.
        QString folder = GetConfigGeral()->GetValue(QStringLiteral("DiretorioTemporarioPadrao")).toString().trimmed();
        if (folder.isEmpty())
            folder = QDir::tempPath();
        // Document type 5 names the file OC, any other type PV; with numero 123 and folder D the
        // file is D/PV_123.pdf.
        const QString kind = FieldText(m_dataSet, "tipodocumento") == QLatin1String("5") ? QStringLiteral("OC")
                                                                                          : QStringLiteral("PV");
        const QString file = QDir(folder).filePath(kind + QLatin1Char('_') + FieldText(m_dataSet, "numero") +
                                                   QStringLiteral(".pdf"));
        // The host instance is reset before the export, after it and when it throws (the exception
        // then goes on), so no run leaves it holding this model.
        TKovaReports::ResetInstance();
        try {
            TKovaReports* host = TKovaReports::GetInstance();
            host->LoadFromFile(TGeradorRelatorio::ResolveModelo(data));
            host->SetVariable(QStringLiteral("PK"), FieldText(m_dataSet, "pk_pedidoNota"));
            host->ExportaPDF(file);
        } catch (...) {
            TKovaReports::ResetInstance();
            throw;
        }
        TKovaReports::ResetInstance();
        m_key = key;
        if (file.size() > 1) {
            ShowFile(file);
            m_pdf = true;
        }
        // This path opens the mail form as soon as the export succeeds.
        Enviar();
        return;
    }
    TGRReportRenderOutFiles files;
    Runner(key, ParamTexts(), files, pmJPeg);
    m_key = key;
    // The second output file is the one shown, and Enviar attaches every file from index 1 on.
    if (files.size() > 1)
        ShowFile(files.at(1));
}

void TFraQueryBrowser::ShowFile(const QString& file)
{
    const QFileInfo info(file);
    m_folder = info.absolutePath();
    m_name = info.fileName();
    ParsePageName();
    GoPage(0);
}

void TFraQueryBrowser::ParsePageName()
{
    m_pattern.clear();
    m_page = -1;
    if (!m_name.startsWith(QLatin1String("RL"), Qt::CaseInsensitive))
        return;
    // The stem ends at the first dot and the page number starts after the first underscore:
    // "RL12_3.jpg" gives stem "RL12_3", page 3 and pattern "RL12_{%PAGENO%}.jpg".
    const QString stem = m_name.left(m_name.indexOf(QLatin1Char('.')) < 0 ? m_name.size() : m_name.indexOf(QLatin1Char('.')));
    const int underscore = stem.indexOf(QLatin1Char('_'));
    // A name without "_" (or with no number after it) has no paging.
    if (underscore < 0)
        return;
    const QString digits = stem.mid(underscore + 1);
    if (digits.isEmpty())
        return;
    // Any non-digit after the underscore, as in "RL_a_1.jpg", also means no paging.
    for (const QChar c : digits)
        if (!c.isDigit())
            return;
    const QString suffix = QFileInfo(m_name).suffix();
    m_page = digits.toInt();
    m_pattern = stem.left(underscore + 1) + kPageNo + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

QString TFraQueryBrowser::ShownFile() const
{
    // A name that does not page is shown as it stands.
    if (m_page < 0)
        return QDir(m_folder).filePath(m_name);
    return QDir(m_folder).filePath(QString(m_pattern).replace(kPageNo, QString::number(m_page)));
}

void TFraQueryBrowser::GoPage(int delta)
{
    if (m_page < 0) {
        btnVoltar->setEnabled(false);
        btnAvancar->setEnabled(false);
        // PDF output is not drawn here, and nothing loads before a file has been shown.
        if (!m_pdf && !m_name.isEmpty())
            PageView->setPixmap(QPixmap(ShownFile()));
        return;
    }
    // Pages never go below 1: from page 2 a step of -5 lands on 1. There is no upper clamp;
    // Avançar is enabled only while the file for the next page exists.
    m_page = qMax(1, m_page + delta);
    btnVoltar->setEnabled(m_page > 1);
    btnAvancar->setEnabled(
        QFileInfo::exists(QDir(m_folder).filePath(QString(m_pattern).replace(kPageNo, QString::number(m_page + 1)))));
    PageView->setPixmap(QPixmap(ShownFile()));
}

void TFraQueryBrowser::Enviar()
{
    TfrmEnviarEmail form(this);
    if (m_pdf) {
        form.AddAnexo(ShownFile());
    } else {
        // The pages are rendered again for the mail, from the last key and the current parameters;
        // with no run yet this throws.
        if (m_key.isEmpty())
            throw EKxError(QStringLiteral("-Nenhum relatório foi executado."));
        TGRReportRenderOutFiles files;
        Runner(m_key, ParamTexts(), files, pmJPeg);
        for (int i = 1; i < files.size(); ++i)
            form.AddAnexo(files.at(i));
    }
    if (m_dataSet && m_dataSet->FindField(QStringLiteral("Fk_CliFor"))) {
        const qint64 cliFor = m_dataSet->FieldByName(QStringLiteral("Fk_CliFor"))->AsLargeInt();
        TEmailContactArray found;
        for (const TEmailContact& contact : ClientContacts(cliFor))
            if (!contact.Email.isEmpty())
                found.append(contact);
        // The client's contacts that have an e-mail replace Contacts only when at least one is
        // found; otherwise the earlier list is offered.
        if (!found.isEmpty())
            Contacts = found;
    }
    form.AddContatos(Contacts);
    // Goes through ShowMail, which by default runs the form modally.
    ShowMail(form);
}
