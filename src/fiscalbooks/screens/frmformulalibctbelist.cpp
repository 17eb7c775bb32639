#include "frmformulalibctbelist.h"

#include "fraequac.h"
#include "frmformlalibctbe.h"
#include "kxdataset.h"
#include "kxdatasetmodel.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxprotege.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TfrmFormulaLibCtbeList::TfrmFormulaLibCtbeList(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFormulaLibCtbeList"));
    setWindowTitle(QStringLiteral("Fómulas para valores contábeis"));
    resize(640, 420);
    qFormula = TKxDataSet::CreateQuery(QStringLiteral("SELECT * FROM FINMALHAFORMULAVALOR"), this);
    qFormula->Name = QStringLiteral("qFormula");
    m_modelo = new TKxDataSetModel(qFormula, this);
    auto* layout = new QVBoxLayout(this);
    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setModel(m_modelo);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(Grid, 1);
    auto* botoes = new QHBoxLayout;
    auto botao = [this, botoes](const char* nome, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(nome));
        botoes->addWidget(b);
        return b;
    };
    btnAdicionar = botao("btnAdicionar", QStringLiteral("&Adicionar"));
    btnEditar = botao("btnEditar", QStringLiteral("&Editar"));
    btnExcluir = botao("btnExcluir", QStringLiteral("&Excluir"));
    botoes->addStretch();
    btnFechar = botao("btnFechar", QStringLiteral("&Fechar"));
    layout->addLayout(botoes);

    auto executa = [this](const QString& acao) {
        KxProtege([&] {
            Executa(acao);
        });
    };
    connect(btnAdicionar, &QPushButton::clicked, this, [executa] { executa(QStringLiteral("ADICIONAR")); });
    connect(btnEditar, &QPushButton::clicked, this, [executa] { executa(QStringLiteral("EDITAR")); });
    connect(btnExcluir, &QPushButton::clicked, this, [executa] { executa(QStringLiteral("EXCLUIR")); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::accept);
    connect(Grid, &QTableView::doubleClicked, this, [this] {
        if (btnEditar->isEnabled())
            btnEditar->click();
    });
    qFormula->AfterScroll = [this](TKxClientDataSet*) { AtualizaBotoes(); };
    // The row chosen in the grid is the one the buttons act on.
    connect(Grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& atual) {
        if (atual.isValid() && qFormula->Active() && atual.row() + 1 != qFormula->RecNo())
            qFormula->SetRecNo(atual.row() + 1);
    });
    ExecutaDialogo = [](TFrmFormlaLibCtbe* dialogo) { return dialogo->exec() == QDialog::Accepted; };
    AtualizaBotoes();
}

TfrmFormulaLibCtbeList::~TfrmFormulaLibCtbeList() = default;

void TfrmFormulaLibCtbeList::showEvent(QShowEvent* evento)
{
    KxProtege([&] {
        AbreFormulas();
    });
    QDialog::showEvent(evento);
}

void TfrmFormulaLibCtbeList::AbreFormulas()
{
    qFormula->Close();
    qFormula->Open();
    if (TKxField* f = qFormula->FindField(QStringLiteral("DESCRICAO")))
        f->DisplayLabel = QStringLiteral("Descricao");
    if (TKxField* f = qFormula->FindField(QStringLiteral("FORMULA")))
        f->DisplayLabel = QStringLiteral("Formula");
    if (TKxField* f = qFormula->FindField(QStringLiteral("PK_MALHAFORMULAVALOR")))
        Grid->setColumnHidden(f->Index(), true);
    AtualizaBotoes();
}

void TfrmFormulaLibCtbeList::AtualizaBotoes()
{
    const bool tem = qFormula->Active() && !qFormula->IsEmpty();
    btnEditar->setEnabled(tem);
    btnExcluir->setEnabled(tem);
}

void TfrmFormulaLibCtbeList::Executa(const QString& acao)
{
    if (acao == QLatin1String("EXCLUIR")) {
        if (qFormula->IsEmpty())
            return;
        qFormula->Delete();
    } else {
        TFrmFormlaLibCtbe dialogo(this);
        const bool editar = acao == QLatin1String("EDITAR");
        if (editar) {
            dialogo.FraEquac->SetFormula(qFormula->FieldByName(QStringLiteral("FORMULA"))->AsString());
            dialogo.edtDescricao->setText(qFormula->FieldByName(QStringLiteral("DESCRICAO"))->AsString());
        }
        if (ExecutaDialogo(&dialogo)) {
            if (editar)
                qFormula->Edit();
            else
                qFormula->Append();
            qFormula->FieldByName(QStringLiteral("DESCRICAO"))->SetValue(dialogo.edtDescricao->text());
            qFormula->FieldByName(QStringLiteral("FORMULA"))->SetValue(dialogo.FraEquac->GetFormula());
            qFormula->Post();
        }
    }
    try {
        qFormula->ApplyChanges();
    } catch (...) {
        // A refused change (a formula still used by entry lines) is not kept.
        qFormula->CancelUpdates();
        AbreFormulas();
        throw;
    }
    AbreFormulas();
}
