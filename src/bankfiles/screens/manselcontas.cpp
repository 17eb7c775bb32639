#include "manselcontas.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "kxsql.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

namespace manselcontas {

bool PorEmpresa(const TmanSelContas* tela)
{
    return !tela->PermiteOutrasEmpresas && !tela->Empresa.trimmed().isEmpty();
}

QString TextoLink(TKxField* campo)
{
    return campo->IsNull() ? QString() : campo->AsString().trimmed();
}

}  // namespace manselcontas

TmanSelContas::TmanSelContas(QWidget* parent)
    : TFormPadraoGeral(parent)
{
    setObjectName(QStringLiteral("manSelContas"));
    SetCaption(QStringLiteral("Seleção de Conta Corrente"));
    dbg = new QTableWidget(0, 2, this);
    dbg->setObjectName(QStringLiteral("dbg"));
    dbg->setHorizontalHeaderLabels({QStringLiteral("Seleciona"), QStringLiteral("Conta")});
    dbg->verticalHeader()->setVisible(false);
    dbg->horizontalHeader()->setStretchLastSection(true);
    dbg->setColumnWidth(0, 70);
    dbg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    btOk = new QPushButton(QStringLiteral("&Ok"), this);
    btOk->setObjectName(QStringLiteral("btOk"));
    btCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    connect(btOk, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            GravaSelecao();
            accept();
        });
    });
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btOk);
    botoes->addWidget(btCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dbg, 1);
    layout->addLayout(botoes);
    resize(520, 380);
}

TmanSelContas::~TmanSelContas() = default;

void TmanSelContas::showEvent(QShowEvent* event)
{
    TFormPadraoGeral::showEvent(event);
    if (m_preparado)
        return;
    KxProtege([&] {
        Prepara();
    });
}

QString TmanSelContas::ColunaLink() const
{
    return manselcontas::PorEmpresa(this) ? QStringLiteral("CODCONTAEXTERNO") : QStringLiteral("FK_CONTACORRENTE");
}

QString TmanSelContas::SqlContas() const
{
    QString sql = QStringLiteral("SELECT * FROM VIEW_SELECAOCONTACORRENTE WHERE (BANCO = :BANCO)");
    if (manselcontas::PorEmpresa(this))
        sql += QStringLiteral(" AND (EMPRESA = :EMPRESA)");
    return sql + QStringLiteral(" ORDER BY CONTA, ID");
}

void TmanSelContas::Prepara()
{
    m_preparado = true;
    QVariantMap parametros{{QStringLiteral("BANCO"), Banco}};
    if (manselcontas::PorEmpresa(this))
        parametros.insert(QStringLiteral("EMPRESA"), Empresa);
    TKxConnection* conexao = QueryDestino && QueryDestino->Connection() ? QueryDestino->Connection()
                                                                         : TKxConnection::GetDefault();
    // The view's columns in order: ID, EMPRESA, BANCO, CONTA.
    const QVector<kxsql::TRow> linhas = kxsql::Select(conexao, SqlContas(), parametros);
    dbg->setRowCount(0);
    dbg->setRowCount(int(linhas.size()));
    for (int i = 0; i < linhas.size(); ++i) {
        auto* marca = new QTableWidgetItem;
        marca->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        marca->setCheckState(Qt::Unchecked);
        marca->setData(Qt::UserRole, kxsql::Text(linhas[i].at(0)).trimmed());
        dbg->setItem(i, 0, marca);
        dbg->setItem(i, 1, new QTableWidgetItem(kxsql::Text(linhas[i].at(3))));
    }
    MarcaSelecionados();
}

void TmanSelContas::MarcaSelecionados()
{
    if (!QueryDestino)
        throw EKxError(QStringLiteral("-Query Destino não definida."));
    if (!QueryDestino->Active())
        throw EKxError(QStringLiteral("-A query destino não esta ativa."));
    QSet<QString> ligados;
    QueryDestino->DisableControls();
    try {
        const TKxBookmark marca = QueryDestino->GetBookmark();
        TKxField* campo = QueryDestino->FieldByName(ColunaLink());
        for (QueryDestino->First(); !QueryDestino->Eof(); QueryDestino->Next())
            ligados.insert(manselcontas::TextoLink(campo));
        if (marca && QueryDestino->BookmarkValid(marca))
            QueryDestino->GotoBookmark(marca);
    } catch (...) {
        QueryDestino->EnableControls();
        throw;
    }
    QueryDestino->EnableControls();
    for (int i = 0; i < Count(); ++i)
        SetSelecionada(i, ligados.contains(Id(i)));
}

void TmanSelContas::GravaSelecao()
{
    if (!QueryDestino)
        throw EKxError(QStringLiteral("-Query Destino não definida."));
    if (!QueryDestino->Active())
        throw EKxError(QStringLiteral("-A query destino não esta ativa."));
    QSet<QString> escolhidas;
    for (int i = 0; i < Count(); ++i) {
        if (Selecionada(i))
            escolhidas.insert(Id(i));
    }
    const QString coluna = ColunaLink();
    QSet<QString> existentes;
    QueryDestino->DisableControls();
    try {
        QueryDestino->CheckBrowseMode();
        QueryDestino->First();
        while (!QueryDestino->Eof()) {
            const QString valor = manselcontas::TextoLink(QueryDestino->FieldByName(coluna));
            if (!escolhidas.contains(valor)) {
                QueryDestino->Delete();
                continue;
            }
            existentes.insert(valor);
            QueryDestino->Next();
        }
        for (int i = 0; i < Count(); ++i) {
            const QString id = Id(i);
            if (!escolhidas.contains(id) || existentes.contains(id))
                continue;
            QueryDestino->Append();
            if (coluna == QLatin1String("FK_CONTACORRENTE"))
                QueryDestino->FieldByName(coluna)->SetAsInteger(id.toInt());
            else
                QueryDestino->FieldByName(coluna)->SetAsString(id);
            QueryDestino->Post();
            existentes.insert(id);
        }
    } catch (...) {
        QueryDestino->EnableControls();
        throw;
    }
    QueryDestino->EnableControls();
}

int TmanSelContas::Count() const
{
    return dbg->rowCount();
}

QString TmanSelContas::Id(int linha) const
{
    return dbg->item(linha, 0)->data(Qt::UserRole).toString();
}

QString TmanSelContas::Conta(int linha) const
{
    return dbg->item(linha, 1)->text();
}

bool TmanSelContas::Selecionada(int linha) const
{
    return dbg->item(linha, 0)->checkState() == Qt::Checked;
}

void TmanSelContas::SetSelecionada(int linha, bool valor)
{
    dbg->item(linha, 0)->setCheckState(valor ? Qt::Checked : Qt::Unchecked);
}
