#include "frmdevolucaoretornoselfornecedores.h"

#include "notaentradadao.h"

#include "formlauncher.h"
#include "grfrmpadraowizardpaginas.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxprotege.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

TFrmDevolucaoRetornoSelFornecedores::TFrmDevolucaoRetornoSelFornecedores(QWidget* parent)
    : QDialog(parent, Qt::Tool)
    , m_fornecedores(std::make_unique<TKxDataSet>())
{
    using wizardpaginas::Coluna;
    setObjectName(QStringLiteral("FrmDevolucaoRetornoSelFornecedores"));
    setWindowTitle(QStringLiteral("Seleciona Fornecedores"));
    setSizeGripEnabled(true);
    resize(520, 420);
    m_ds = new TKxDataSource(this);
    auto* layout = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    EditLocate = new QLineEdit(this);
    EditLocate->setObjectName(QStringLiteral("EditLocate"));
    CbFiltro = new QComboBox(this);
    CbFiltro->setObjectName(QStringLiteral("CbFiltro"));
    CbFiltro->addItems({QStringLiteral("Nome"), QStringLiteral("Código")});
    topo->addWidget(new QLabel(QStringLiteral("Localizar Fornecedor"), this));
    topo->addWidget(EditLocate, 1);
    topo->addWidget(new QLabel(QStringLiteral("Filtro"), this));
    topo->addWidget(CbFiltro);
    layout->addLayout(topo);
    dbgFornecedor = wizardpaginas::Grade(this, "dbgFornecedor", m_ds,
                                         {Coluna("pk_clifor", "Código", 70), Coluna("nome", "Nome ", 330)});
    dbgFornecedor->SetCheckField(true);
    layout->addWidget(dbgFornecedor, 1);
    SpeedButton1 = new QPushButton(QStringLiteral("Finalizar"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    layout->addWidget(SpeedButton1, 0, Qt::AlignRight);
    connect(EditLocate, &QLineEdit::textEdited, this,
            [this](const QString& texto) { KxProtege([this, texto] { Localiza(texto); }); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { KxProtege([this] { Finaliza(); }); });
}

TFrmDevolucaoRetornoSelFornecedores::~TFrmDevolucaoRetornoSelFornecedores()
{
    m_ds->SetDataSet(nullptr);
}

void TFrmDevolucaoRetornoSelFornecedores::Carrega(int empresa, const QDate& inicio, const QDate& fim)
{
    CbFiltro->setCurrentIndex(0);
    m_ds->SetDataSet(nullptr);
    TNotaEntradaDAO::SqlFornecedoresDevolucao(empresa, inicio, fim).AplicaEm(m_fornecedores.get());
    m_fornecedores->Open();
    m_ds->SetDataSet(m_fornecedores.get());
    dbgFornecedor->Rebind();
}

void TFrmDevolucaoRetornoSelFornecedores::Localiza(const QString& texto)
{
    const QString procurado = texto.trimmed().toUpper();
    if (procurado.isEmpty() || !m_fornecedores->Active())
        return;
    const bool porNome = CbFiltro->currentIndex() == 0;
    const TKxBookmark marca = m_fornecedores->GetBookmark();
    for (m_fornecedores->First(); !m_fornecedores->Eof(); m_fornecedores->Next()) {
        const QString valor =
            m_fornecedores->FieldByName(porNome ? QStringLiteral("nome") : QStringLiteral("pk_clifor"))->AsString();
        if (valor.trimmed().toUpper().startsWith(procurado))
            return;
    }
    if (marca && m_fornecedores->BookmarkValid(marca))
        m_fornecedores->GotoBookmark(marca);
}

void TFrmDevolucaoRetornoSelFornecedores::Finaliza()
{
    QStringList chaves;
    if (m_fornecedores->Active()) {
        const TKxBookmark marca = m_fornecedores->GetBookmark();
        for (TKxBookmark linha : dbgFornecedor->SelectedBookmarks()) {
            if (!m_fornecedores->BookmarkValid(linha))
                continue;
            m_fornecedores->GotoBookmark(linha);
            chaves << QString::number(m_fornecedores->FieldByName(QStringLiteral("pk_clifor"))->AsLargeInt());
        }
        if (marca && m_fornecedores->BookmarkValid(marca))
            m_fornecedores->GotoBookmark(marca);
    }
    m_resultado = chaves.join(QLatin1Char(','));
    accept();
}

QString TFrmDevolucaoRetornoSelFornecedores::Executa(int empresa, const QDate& inicio, const QDate& fim)
{
    TFrmDevolucaoRetornoSelFornecedores seletor;
    seletor.Carrega(empresa, inicio, fim);
    if (KxExecModal(&seletor) != QDialog::Accepted)
        return {};
    return seletor.Resultado();
}
