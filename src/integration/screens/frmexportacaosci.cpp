/*
 * Collects what to export to the SCI accounting package and runs it when the "Geração" page shows.
 * Eight check boxes choose the layouts. A series lookup edits the single row of WorkTable and is
 * enabled only while a layout that takes the series is ticked. Two date edits use a blank minimum
 * to mean "no date". TabSheet1Show gathers all of this into TExportacaoSCIParametros and calls
 * ExecutaExportacaoSCI, which writes its progress text to lblRetorno.
 */
#include "frmexportacaosci.h"

#include "exportacaoscirun.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxprotege.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The minimum date of every date edit; DataDoEdit turns it into a null QDate.
const QDate kDataVazia(1899, 12, 30);

QDateEdit* EditData(QWidget* pai, const char* nome)
{
    auto* e = new QDateEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    e->setCalendarPopup(true);
    // The minimum stands for an empty date and shows blank.
    e->setMinimumDate(kDataVazia);
    e->setSpecialValueText(QStringLiteral(" "));
    e->setDate(kDataVazia);
    return e;
}

}  // namespace

TFrmExportacaoSCI::TFrmExportacaoSCI(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
{
    setObjectName(QStringLiteral("FrmExportacaoSCI"));
    setWindowTitle(QStringLiteral("Exportação de dados SCI"));
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Exportação SCI"));
    auto* inicio = static_cast<QVBoxLayout*>(tsBegin->layout());

    // The work table holds only the series key, so the lookup has a field to edit.
    WorkTable = new TKxDataSet(this);
    WorkTable->setObjectName(QStringLiteral("WorkTable"));
    {
        TKxFieldDef d;
        d.Name = QStringLiteral("FK_SERIENOTA");
        d.DataType = ftString;
        d.Size = 5;  // the key column's size
        WorkTable->FieldDefs() = {d};
    }
    dsTemp = new TKxDataSource(this);
    dsTemp->SetDataSet(WorkTable);

    auto* layouts = new QGroupBox(QStringLiteral("Layouts para Exportação"), tsBegin);
    auto* g = new QGridLayout(layouts);
    // Captures the grid by reference. Each box takes its caption from the layout's legend and goes
    // into the given cell.
    auto caixa = [&](QCheckBox*& c, const char* nome, TLayoutSCI layout, int linha, int coluna) {
        c = new QCheckBox(LegendaLayoutSCI(layout), layouts);
        c->setObjectName(QLatin1String(nome));
        g->addWidget(c, linha, coluna);
    };
    caixa(CkbEntradas, "CkbEntradas", lsEntradas, 0, 0);
    caixa(CkbSaidas, "CkbSaidas", lsSaidas, 1, 0);
    caixa(CkbServicos, "CkbServicos", lsServicos, 2, 0);
    caixa(CkbServicos2, "CkbServicos2", lsEntServicos, 3, 0);
    caixa(CkbDuplicatas, "CkbDuplicatas", lsDuplicatas, 0, 1);
    caixa(CkbBaixas, "CkbBaixas", lsBaixas, 1, 1);
    caixa(ckbCadProdutos, "ckbCadProdutos", lsProdutos, 2, 1);
    caixa(CkbItenNF, "CkbItenNF", lsItens, 3, 1);
    lblSerieNota = new TKxLocateCode(layouts);
    lblSerieNota->setObjectName(QStringLiteral("lblSerieNota"));
    lblSerieNota->LocateTable = QStringLiteral("FatSerieNota");
    lblSerieNota->SetLocateKeyField(QStringLiteral("pk_serienota"));
    lblSerieNota->SetLocateSearchFields(QStringLiteral("Descricao"));
    lblSerieNota->SetLocateDisplayField(QStringLiteral("Descricao"));
    lblSerieNota->LocateWhereActiveInCad = true;
    lblSerieNota->SetDataSource(dsTemp);
    lblSerieNota->SetDataField(QStringLiteral("FK_SERIENOTA"));
    // Disabled at first, because no series-taking layout starts ticked.
    lblSerieNota->setEnabled(false);
    g->addWidget(new QLabel(QStringLiteral("Série"), layouts), 4, 0);
    g->addWidget(lblSerieNota, 4, 1);
    inicio->addWidget(layouts);

    auto* parametros = new QGroupBox(QStringLiteral("Parametros"), tsBegin);
    auto* p = new QGridLayout(parametros);
    DtIni = EditData(parametros, "DtIni");
    DtFin = EditData(parametros, "DtFin");
    p->addWidget(new QLabel(QStringLiteral("De"), parametros), 0, 0);
    p->addWidget(DtIni, 0, 1);
    p->addWidget(DtFin, 0, 2);
    edtCaminho = new QLineEdit(parametros);
    edtCaminho->setObjectName(QStringLiteral("edtCaminho"));
    btnCaminho = new QToolButton(parametros);
    btnCaminho->setText(QStringLiteral("..."));
    p->addWidget(new QLabel(QStringLiteral("Caminho"), parametros), 1, 0);
    p->addWidget(edtCaminho, 1, 1, 1, 2);
    p->addWidget(btnCaminho, 1, 3);
    inicio->addWidget(parametros);
    inicio->addStretch(1);
    connect(btnCaminho, &QToolButton::clicked, this, [this] {
        // In save mode with a default suffix of txt, a name typed without an extension gets ".txt"
        // added.
        QFileDialog dialogo(this, QString(), edtCaminho->text(), QStringLiteral("Texto (*.txt)"));
        dialogo.setAcceptMode(QFileDialog::AcceptSave);
        dialogo.setDefaultSuffix(QStringLiteral("txt"));
        if (dialogo.exec() == QDialog::Accepted && !dialogo.selectedFiles().isEmpty())
            edtCaminho->setText(dialogo.selectedFiles().constFirst());
    });
    // Each toggle of these boxes recomputes whether the series lookup is enabled.
    for (QCheckBox* c : {CkbServicos, CkbServicos2, CkbDuplicatas, CkbBaixas, CkbItenNF})
        connect(c, &QCheckBox::toggled, this, [this] { CkbServicosClick(); });

    TabSheet1 = new QWidget(Pages);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto* geracao = new QVBoxLayout(TabSheet1);
    lblRetorno = new QLabel(QStringLiteral("...                 "), TabSheet1);
    lblRetorno->setObjectName(QStringLiteral("lblRetorno"));
    geracao->addWidget(lblRetorno);
    geracao->addStretch(1);
    Pages->addTab(TabSheet1, QStringLiteral("Geração"));
    SetPaginas({tsBegin, TabSheet1});
}

TFrmExportacaoSCI::~TFrmExportacaoSCI() = default;

void TFrmExportacaoSCI::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    // Closing before CreateDataSet lets FormCreate rebuild the table, and the appended row is the
    // one the series lookup edits.
    WorkTable->Close();
    WorkTable->CreateDataSet();
    WorkTable->Append();
}

QDate TFrmExportacaoSCI::DataDoEdit(const QDateEdit* edit)
{
    // Any date at or below the blank minimum counts as empty. For example, an edit left at
    // 30/12/1899 yields QDate().
    return edit->date() <= kDataVazia ? QDate() : edit->date();
}

QString TFrmExportacaoSCI::Serie() const
{
    // Returns "" when the table is closed, has no FK_SERIENOTA field, or that field is null.
    TKxField* f = WorkTable->Active() ? WorkTable->FindField(QStringLiteral("FK_SERIENOTA")) : nullptr;
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

// The series edit is enabled exactly while a layout that takes the series
// (the two service layouts, the duplicates, the write-offs) is checked.
void TFrmExportacaoSCI::CkbServicosClick()
{
    lblSerieNota->setEnabled(CkbServicos->isChecked() || CkbServicos2->isChecked() || CkbDuplicatas->isChecked() ||
                             CkbBaixas->isChecked());
}

void TFrmExportacaoSCI::PaginaExibida(QWidget* sheet)
{
    if (sheet == TabSheet1)
        TabSheet1Show();
}

void TFrmExportacaoSCI::TabSheet1Show()
{
    // Does nothing until the form is active.
    if (!FormAtivado())
        return;
    TExportacaoSCIParametros p;
    p.Layouts[lsProdutos] = ckbCadProdutos->isChecked();
    p.Layouts[lsServicos] = CkbServicos->isChecked();
    p.Layouts[lsEntServicos] = CkbServicos2->isChecked();
    p.Layouts[lsSaidas] = CkbSaidas->isChecked();
    p.Layouts[lsEntradas] = CkbEntradas->isChecked();
    p.Layouts[lsDuplicatas] = CkbDuplicatas->isChecked();
    p.Layouts[lsBaixas] = CkbBaixas->isChecked();
    p.Layouts[lsItens] = CkbItenNF->isChecked();
    // The series goes only with the layouts that take it, and only while its
    // edit is enabled.
    p.Serie = lblSerieNota->isEnabled() ? Serie() : QString();
    p.Inicio = DataDoEdit(DtIni);
    p.Fim = DataDoEdit(DtFin);
    p.Caminho = edtCaminho->text().trimmed();
    // The callback puts each message from the run into lblRetorno, so the page shows the latest
    // progress text.
    KxProtege([&] { ExecutaExportacaoSCI(p, [this](const QString& m) { lblRetorno->setText(m); }); });
}
