/*
 * Runs a wizard that exports report models to a file or imports them from one, through a
 * TGRModelFile built on the generator data module's metadata. The radio choice on tsSelImpExp
 * decides which page sequence DefinePaginas passes to SetPaginas. PaginaExibida does each page's
 * work when the page is reached: listing models, exporting, reading the file, listing its models,
 * collecting and confirming the import set, and importing. On success it advances with PostNavega.
 * The selections kept in ExportKeys and FileModelKeys survive repeated visits to their pages.
 */
#include "grfrmiewizard.h"

#include "dmgr.h"
#include "grfrasel.h"
#include "grmodelfile.h"
#include "grfrmpadraowizardpaginas.h"
#include "kxclientdataset.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxprotege.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

using namespace wizardpaginas;

namespace {

// Adds a file-name row with a "..." button to the page. The chooser returns an empty string on
// cancel, which leaves the edit's text unchanged.
QLineEdit* Arquivo(QWidget* page, const char* name, const std::function<QString(QWidget*)>& choose)
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Nome do arquivo:"), page));
    auto* edit = new QLineEdit(page);
    edit->setObjectName(QString::fromLatin1(name));
    row->addWidget(edit, 1);
    auto* button = new QPushButton(QStringLiteral("..."), page);
    row->addWidget(button);
    Layout(page)->addLayout(row);
    Layout(page)->addStretch();
    QObject::connect(button, &QPushButton::clicked, page, [edit, page, choose] {
        const QString file = choose(page);
        if (!file.isEmpty())
            edit->setText(file);
    });
    return edit;
}

TGRFraSel* Selecao(QWidget* page, const char* name)
{
    auto* sel = new TGRFraSel(page);
    sel->setObjectName(QString::fromLatin1(name));
    Layout(page)->addWidget(sel, 1);
    auto* row = new QHBoxLayout;
    auto* todos = new QPushButton(QStringLiteral("&Todos"), page);
    auto* nenhum = new QPushButton(QStringLiteral("&Nenhum"), page);
    row->addWidget(todos);
    row->addWidget(nenhum);
    row->addStretch();
    Layout(page)->addLayout(row);
    QObject::connect(todos, &QPushButton::clicked, sel, [sel] { sel->CheckAll(true); });
    QObject::connect(nenhum, &QPushButton::clicked, sel, [sel] { sel->CheckAll(false); });
    return sel;
}

} // namespace

TGRFrmIEWizard::TGRFrmIEWizard(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
    , m_file(std::make_unique<TGRModelFile>(DMGR()->Meta))
    , m_dsModImp(std::make_unique<TKxClientDataSet>())
{
    setObjectName(QStringLiteral("TGRFrmIEWizard"));
    setWindowTitle(QStringLiteral("Assistente de importação e exportação de modelos"));
    resize(640, 480);
    Pages->setTabText(Pages->indexOf(tsBegin),
                      QStringLiteral("Assistente de Importação e Exportação de modelos de relatórios"));
    Label2->setText(QStringLiteral("Este assistente exporta modelos de relatórios, com suas categorias, grupos, "
                                   "layouts e variáveis, para um arquivo, ou importa os modelos de um arquivo."));

    tsSelImpExp = NovaPagina(Pages, QStringLiteral("Importar ou Exportar?"), "tsSelImpExp");
    rbImportar = new QRadioButton(QStringLiteral("Importar"), tsSelImpExp);
    rbExportar = new QRadioButton(QStringLiteral("Exportar"), tsSelImpExp);
    // Import is checked by default, so the first DefinePaginas call builds the import sequence.
    rbImportar->setChecked(true);
    Layout(tsSelImpExp)->addWidget(rbImportar);
    Layout(tsSelImpExp)->addWidget(rbExportar);
    Layout(tsSelImpExp)->addStretch();
    // Changing the choice rebuilds the page sequence immediately, before the user moves on.
    connect(rbImportar, &QRadioButton::clicked, this, [this] { DefinePaginas(); });
    connect(rbExportar, &QRadioButton::clicked, this, [this] { DefinePaginas(); });

    tsExp1 = NovaPagina(Pages, QStringLiteral("Exportar - Selecionar os modelos de relatórios."), "tsExp1");
    SelMod = Selecao(tsExp1, "SelMod");
    tsExp2 = NovaPagina(Pages, QStringLiteral("Exportar - Escolher o nome do arquivo"), "tsExp2");
    edExpFile = Arquivo(tsExp2, "edExpFile", [](QWidget* page) {
        QFileDialog dialog(page, QString(), QString(),
                           QStringLiteral("Arquivos XML (*.xml);;Todos os arquivos (*.*)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("TXT"));
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    });
    tsExp3 = NovaPagina(Pages, QStringLiteral("Exportar - Gerar o arquivo"), "tsExp3");
    Layout(tsExp3)->addWidget(new QLabel(QStringLiteral("Clique em Avançar para gerar o arquivo."), tsExp3));
    Layout(tsExp3)->addStretch();
    tsExp4 = NovaPagina(Pages, QStringLiteral("Exportar - Gerar o arquivo"), "tsExp4");
    const char* passos[] = {"Reunindo as informações necessárias", "Gerando o pacote", "Gravando o arquivo"};
    // The three labels are the steps that Passo highlights during the export.
    for (int i = 0; i < 3; ++i) {
        lbStep[i] = new QLabel(QString::fromUtf8(passos[i]), tsExp4);
        Layout(tsExp4)->addWidget(lbStep[i]);
    }
    Layout(tsExp4)->addStretch();

    tsImp1 = NovaPagina(Pages, QStringLiteral("Importar - Selecionar o arquivo"), "tsImp1");
    edImpFile = Arquivo(tsImp1, "edImpFile", [](QWidget* page) {
        return QFileDialog::getOpenFileName(page, QString(), QString(),
                                            QStringLiteral("Arquivos XML (*.xml);;Todos os arquivos (*.*)"));
    });
    tsImp2 = NovaPagina(Pages, QStringLiteral("Importar - Lendo o arquivo"), "tsImp2");
    lbImp1 = new QLabel(QStringLiteral("Aguarde... abrindo o arquivo..."), tsImp2);
    lbImp1->setWordWrap(true);
    lbImp2 = new QLabel(QStringLiteral("Lendo o arquivo"), tsImp2);
    Layout(tsImp2)->addWidget(lbImp1);
    Layout(tsImp2)->addWidget(lbImp2);
    Layout(tsImp2)->addStretch();
    tsImp3 = NovaPagina(Pages, QStringLiteral("Importar - Selecionar modelos"), "tsImp3");
    SelModImp = Selecao(tsImp3, "SelModImp");
    tsImp4 = NovaPagina(Pages, QStringLiteral("Importar - Confirmar"), "tsImp4");
    mmConfirm = new QPlainTextEdit(tsImp4);
    mmConfirm->setReadOnly(true);
    cbOverwrite = new QCheckBox(
        QStringLiteral("Sobrepor os modelos e categorias existentes pelos modelos e categorias do arquivo."), tsImp4);
    Layout(tsImp4)->addWidget(mmConfirm, 1);
    Layout(tsImp4)->addWidget(cbOverwrite);
    // On the confirm page, Avançar follows this box, so importing over existing models requires
    // ticking it.
    connect(cbOverwrite, &QCheckBox::clicked, this, [this](bool checked) {
        if (checked)
            HabilitaBotoes({bwAvancar});
        else
            DesabilitaBotoes({bwAvancar});
    });
    tsImp5 = NovaPagina(Pages, QStringLiteral("Importar - Processar"), "tsImp5");
    pbImport = new QProgressBar(tsImp5);
    Layout(tsImp5)->addWidget(pbImport);
    Layout(tsImp5)->addStretch();
    tsEnd = NovaPagina(Pages, QStringLiteral("Finalização"), "tsEnd");
    Layout(tsEnd)->addWidget(new QLabel(QStringLiteral("Operação concluída."), tsEnd));
    Layout(tsEnd)->addStretch();

    // The models of a file: ID and Name.
    for (const char* name : {"ID", "Name"}) {
        TKxFieldDef def;
        def.Name = QString::fromLatin1(name);
        def.DataType = ftString;
        def.Size = 50;
        m_dsModImp->FieldDefs().append(def);
    }
    m_dsModImp->CreateDataSet();
    DefinePaginas();
}

TGRFrmIEWizard::~TGRFrmIEWizard()
{
    // Closes the shared data-module query that the tsExp1 page opens.
    DMGR()->qSelQuery->Close();
}

void TGRFrmIEWizard::DefinePaginas()
{
    // tsBegin, tsSelImpExp and tsEnd are always included. Export adds four pages and import adds
    // five, so the export sequence has seven pages and the import sequence has eight.
    QList<QWidget*> pages{tsBegin, tsSelImpExp};
    if (rbExportar->isChecked())
        pages << tsExp1 << tsExp2 << tsExp3 << tsExp4;
    else
        pages << tsImp1 << tsImp2 << tsImp3 << tsImp4 << tsImp5;
    pages << tsEnd;
    SetPaginas(pages);
    AtualizaBotoes();
}

void TGRFrmIEWizard::Passo(int step)
{
    for (int i = 0; i < 3; ++i) {
        QFont font = lbStep[i]->font();
        // Exactly one label is bold for steps 1 to 3. For example, step 2 bolds "Gerando o
        // pacote", while step 0 or 4 leaves none bold.
        font.setBold(i == step - 1);
        lbStep[i]->setFont(font);
    }
    // Processing events lets the bold label repaint while the export keeps running on this thread.
    QApplication::processEvents();
}

void TGRFrmIEWizard::Export()
{
    // The export uses the keys ticked on tsExp1 and the trimmed file name.
    m_file->Export(ExportKeys, edExpFile->text().trimmed(), [this](int step) { Passo(step); });
}

void TGRFrmIEWizard::CollectImportSet()
{
    // All three lists are cleared first, so going back and forward does not pile up earlier
    // choices.
    ImportModels.clear();
    ImportCategories.clear();
    ImportGroups.clear();
    m_file->CollectImportSet(FileModelKeys, ImportModels, ImportCategories, ImportGroups);
}

void TGRFrmIEWizard::Import()
{
    m_file->Import(ImportModels, ImportCategories, ImportGroups, [this] {
        // Each callback advances the bar by one. Its range, set on tsImp5, is the total count of
        // groups, models and categories.
        pbImport->setValue(pbImport->value() + 1);
        QApplication::processEvents();
    });
}

void TGRFrmIEWizard::PaginaExibida(QWidget* sheet)
{
    // Every button is enabled first, and each page branch then disables only what it needs to.
    HabilitaBotoes({bwAvancar, bwVoltar, bwCancelar, bwFinalizar});
    if (sheet == tsSelImpExp) {
        DefinePaginas();
    } else if (sheet == tsExp1) {
        KxProtege([this] {
            TKxDataSet* models = DMGR()->qSelQuery;
            // Closing and reopening re-runs the query, so each visit lists the current models.
            models->Close();
            models->Open();
            SelMod->Bind(models, QStringLiteral("DESCRIP"), QStringLiteral("CATDESCRIP"), QStringLiteral("PK_QUERY"));
            SelMod->SetupColumns({}, -1, QStringLiteral("Nome do Relatório"), QStringLiteral("Categoria"));
            SelMod->Load();
            // The keys chosen before show ticked again.
            SelMod->BindSelection(&ExportKeys);
        });
    } else if (sheet == tsExp4) {
        // On failure, Avançar is disabled and the user can still go back or cancel.
        if (KxProtege([this] { Export(); }))
            PostNavega(NAVEGA_AVANCAR);
        else
            DesabilitaBotoes({bwAvancar});
    } else if (sheet == tsImp2) {
        // Voltar and Avançar are locked while the file is read. On error, only Voltar is enabled
        // again so another file can be chosen.
        DesabilitaBotoes({bwVoltar, bwAvancar});
        lbImp1->setText(QStringLiteral("Aguarde... abrindo o arquivo..."));
        lbImp2->setText(QStringLiteral("Lendo o arquivo de ") + edImpFile->text().trimmed() + QStringLiteral("..."));
        // This lets the labels paint before Load blocks the thread.
        QApplication::processEvents();
        try {
            m_file->Load(edImpFile->text().trimmed());
            lbImp2->setText(QStringLiteral("Validando as informações..."));
            HabilitaBotoes({bwAvancar});
            PostNavega(NAVEGA_AVANCAR);
        } catch (const EKxError& e) {
            lbImp1->setText(QStringLiteral("Ocorreu um erro ao tentar ler o arquivo. O arquivo pode estar corrompido. "
                                           "Tente novamente. Mensagem do Erro: ") +
                            e.Message());
            HabilitaBotoes({bwVoltar});
        }
    } else if (sheet == tsImp3) {
        // The dataset is emptied and refilled on every visit from the file loaded on tsImp2.
        m_dsModImp->EmptyDataSet();
        for (const TGRModelFile::TModel& model : m_file->Models()) {
            m_dsModImp->Append();
            m_dsModImp->FieldByName(QStringLiteral("ID"))->SetAsString(model.ID);
            m_dsModImp->FieldByName(QStringLiteral("Name"))->SetAsString(model.Name);
            m_dsModImp->Post();
        }
        SelModImp->Bind(m_dsModImp.get(), QStringLiteral("Name"), QString(), QStringLiteral("ID"));
        SelModImp->SetupColumns({}, -1, QStringLiteral("Nome do Relatório"), QString());
        SelModImp->Load();
        // The ticks are kept in FileModelKeys, which CollectImportSet reads on tsImp4.
        SelModImp->BindSelection(&FileModelKeys);
    } else if (sheet == tsImp4) {
        CollectImportSet();
        // The confirmation text comes from the collected models and categories. When it is empty,
        // the page advances by itself.
        const QString text = m_file->ExistingText(ImportModels, ImportCategories);
        mmConfirm->setPlainText(text);
        if (text.isEmpty()) {
            PostNavega(NAVEGA_AVANCAR);
        } else if (!cbOverwrite->isChecked()) {
            DesabilitaBotoes({bwAvancar});
        }
    } else if (sheet == tsImp5) {
        // There is one progress step per item. For example, 2 groups, 5 models and 3 categories
        // give a range of 0 to 10.
        pbImport->setRange(0, int(ImportGroups.size() + ImportModels.size() + ImportCategories.size()));
        pbImport->setValue(0);
        if (KxProtege([this] { Import(); }))
            PostNavega(NAVEGA_AVANCAR);
        else
            DesabilitaBotoes({bwAvancar});
    } else if (sheet == tsEnd) {
        // Once the work is done, going back and cancelling are disabled.
        DesabilitaBotoes({bwVoltar, bwCancelar});
    }
}
