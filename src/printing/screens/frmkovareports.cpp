#include "frmkovareports.h"

#include "kovareports.h"
#include "kxexception.h"
#include "kxmessages.h"
#include "kxprotege.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TFrmKovaReports::TFrmKovaReports(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmKovaReports"));
    setWindowTitle(QStringLiteral(".: Kova Reports :."));
    resize(520, 420);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Relatórios"), this));
    m_lista = new QListWidget(this);
    m_lista->setObjectName(QStringLiteral("lstRelatorios"));
    m_lista->addItems(TKovaReports::Nomes());
    if (m_lista->count() > 0)
        m_lista->setCurrentRow(0);
    layout->addWidget(m_lista);
    auto* form = new QFormLayout;
    m_chave = new QLineEdit(this);
    m_chave->setObjectName(QStringLiteral("edtPK"));
    form->addRow(QStringLiteral("PK"), m_chave);
    layout->addLayout(form);
    auto* botoes = new QDialogButtonBox(this);
    m_visualizar = botoes->addButton(QStringLiteral("&Visualizar"), QDialogButtonBox::ActionRole);
    m_visualizar->setObjectName(QStringLiteral("btnVisualizar"));
    QPushButton* sair = botoes->addButton(QStringLiteral("&Sair"), QDialogButtonBox::RejectRole);
    layout->addWidget(botoes);
    connect(m_visualizar, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            Visualiza();
        });
    });
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmKovaReports::Visualiza()
{
    if (!m_lista->currentItem())
        throw EKxError(QStringLiteral("-Selecione um relatório."));
    ExibeModelo(m_lista->currentItem()->text(), m_chave->text().trimmed());
}

void TFrmKovaReports::ExibeModelo(const QString& arquivo, const QString& pk)
{
    struct TLibera {
        ~TLibera() { TKovaReports::ResetInstance(); }
    } libera;
    TKovaReports* host = TKovaReports::GetInstance();
    host->LoadFromFile(arquivo);
    host->SetVariable(QStringLiteral("PK"), pk);
    host->ShowReport();
}

bool TFrmKovaReports::ModeloDoHost(const QString& arquivo)
{
    const QString nome = arquivo.trimmed();
    return TKovaReports::Registrado(nome) || nome.endsWith(QStringLiteral(".kr"), Qt::CaseInsensitive)
           || nome.endsWith(QStringLiteral(".sr"), Qt::CaseInsensitive);
}
