#include "manfollowup.h"

#include "followuphandle.h"

#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxmessages.h"
#include "kxprotege.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TmanFollowUp::TmanFollowUp(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("manFollowUp"));
    auto* layout = new QVBoxLayout(this);
    m_ds = new TKxDataSource(this);
    dbg = new TKxDbGrid(this);
    dbg->setObjectName(QStringLiteral("dbg"));
    dbg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbg->SetDataSource(m_ds);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    dbg->Columns() = {coluna(QStringLiteral("DATA"), QStringLiteral("Data"), 90),
                      coluna(QStringLiteral("HORA"), QStringLiteral("Hora"), 70),
                      coluna(QStringLiteral("USUARIO"), QString::fromUtf8("Usuário"), 110),
                      coluna(QStringLiteral("OBS"), QStringLiteral("Follow-up"), 420)};
    dbg->ColumnsChanged();
    layout->addWidget(dbg, 1);
    layout->addWidget(new QLabel(QStringLiteral("Novo follow-up"), this));
    edtTexto = new QPlainTextEdit(this);
    edtTexto->setObjectName(QStringLiteral("edtTexto"));
    edtTexto->setMaximumHeight(80);
    layout->addWidget(edtTexto);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    btnAdicionar = new QPushButton(QStringLiteral("Adicionar"), this);
    btnAdicionar->setObjectName(QStringLiteral("btnAdicionar"));
    botoes->addWidget(btnAdicionar);
    layout->addLayout(botoes);
    connect(btnAdicionar, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            btnAdicionarClick();
        });
    });
    btnAdicionar->setEnabled(false);
}

TmanFollowUp::~TmanFollowUp()
{
    m_ds->SetDataSet(nullptr);
}

void TmanFollowUp::SetDocumento(const QString& origem, int tipoDocumento, qint64 chave, qint64 cliFor)
{
    m_origem = origem;
    m_tipoDocumento = tipoDocumento;
    m_chave = chave;
    m_cliFor = cliFor;
    btnAdicionar->setEnabled(chave > 0);
    Atualizar();
}

void TmanFollowUp::Atualizar()
{
    m_ds->SetDataSet(nullptr);
    m_dados.reset();
    if (m_chave <= 0)
        return;
    m_dados = TFollowUpHandle::Lista(m_origem, m_tipoDocumento, m_chave);
    m_ds->SetDataSet(m_dados.get());
    dbg->Rebind();
}

void TmanFollowUp::btnAdicionarClick()
{
    TFollowUpHandle::Adiciona(m_origem, m_tipoDocumento, m_chave, m_cliFor, edtTexto->toPlainText());
    edtTexto->clear();
    Atualizar();
}

void TmanFollowUp::Executa(const QString& origem, int tipoDocumento, qint64 chave, qint64 cliFor)
{
    QDialog janela;
    janela.setWindowTitle(QStringLiteral("Follow-up"));
    janela.resize(640, 420);
    auto* layout = new QVBoxLayout(&janela);
    auto* frame = new TmanFollowUp(&janela);
    layout->addWidget(frame);
    frame->SetDocumento(origem, tipoDocumento, chave, cliFor);
    janela.exec();
}
