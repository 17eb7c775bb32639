#include "alcadaliberacao.h"

#include "checkalcada.h"
#include "checkautorizacao.h"
#include "kxclientdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"

#include <QGuiApplication>

namespace alcadaliberacao {

// The grid's data set, the current row remembered, the controls quiet and
// the hourglass shown while the rows are walked; all put back at the end.
class TPercurso final {
public:
    explicit TPercurso(TKxClientDataSet* dados)
        : m_dados(dados)
    {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_dados->DisableControls();
        m_marca = m_dados->GetBookmark();
    }
    ~TPercurso()
    {
        if (m_marca != 0 && m_dados->BookmarkValid(m_marca))
            m_dados->GotoBookmark(m_marca);
        m_dados->EnableControls();
        QGuiApplication::restoreOverrideCursor();
    }
    TPercurso(const TPercurso&) = delete;
    TPercurso& operator=(const TPercurso&) = delete;

private:
    TKxClientDataSet* m_dados;
    TKxBookmark m_marca = 0;
};

} // namespace alcadaliberacao

void TAlcadaLiberacao::SetTipoAlcada(int tipo)
{
    m_tipoAlcada = tipo;
    m_emUso = TCheckAlcada().TipoEmUso(tipo);
}

QString TAlcadaLiberacao::IdAtual() const
{
    return DataSource->DataSet()->FieldByName(CampoId)->AsString().trimmed();
}

void TAlcadaLiberacao::VerificaDocumentos(TKxDbGrid* grid)
{
    grid->SelectAllRows(false);
    m_foraDoLimite.clear();
    m_solicitados.clear();
    TKxClientDataSet* dados = DataSource ? DataSource->DataSet() : nullptr;
    if (!dados || !dados->Active())
        return;
    alcadaliberacao::TPercurso percurso(dados);
    TCheckAlcada alcada;
    for (dados->First(); !dados->Eof(); dados->Next()) {
        const QString id = IdAtual();
        const qint64 chave = id.toLongLong();
        const QString info = dados->FieldByName(CampoInfo)->AsString();
        const TKxDecimal valor = dados->FieldByName(CampoValor)->AsBCD();
        if (!alcada.VerificaOuSolicita(m_tipoAlcada, TipoDocumento, chave, valor, info, Atividade, info, false)
            && !m_foraDoLimite.contains(id))
            m_foraDoLimite << id;
        if (!m_solicitados.contains(id)
            && CheckAutorizacao()->Solicitado(chave, TipoDocumento, Atividade, TKxDecimal(0, 4)))
            m_solicitados << id;
    }
}

bool TAlcadaLiberacao::DentroDoLimite(const QString& id) const
{
    return !m_emUso || !m_foraDoLimite.contains(id.trimmed());
}

bool TAlcadaLiberacao::AutorizacaoSolicitada(const QString& id) const
{
    return !m_emUso || m_solicitados.contains(id.trimmed());
}

bool TAlcadaLiberacao::TodosDentroDoLimite(TKxDbGrid* grid)
{
    if (!m_emUso)
        return true;
    TKxClientDataSet* dados = DataSource->DataSet();
    alcadaliberacao::TPercurso percurso(dados);
    for (TKxBookmark marca : grid->SelectedBookmarks()) {
        dados->GotoBookmark(marca);
        if (!DentroDoLimite(IdAtual()))
            return false;
    }
    return true;
}

bool TAlcadaLiberacao::AlgumJaSolicitado(TKxDbGrid* grid)
{
    if (!m_emUso)
        return false;
    TKxClientDataSet* dados = DataSource->DataSet();
    alcadaliberacao::TPercurso percurso(dados);
    for (TKxBookmark marca : grid->SelectedBookmarks()) {
        dados->GotoBookmark(marca);
        if (m_solicitados.contains(IdAtual()))
            return true;
    }
    return false;
}

QColor TAlcadaLiberacao::CorDaLinha(TKxDbGrid* grid, bool estadoLinha) const
{
    Q_UNUSED(grid);
    if (!m_emUso || estadoLinha || !DataSource || !DataSource->DataSet() || DataSource->DataSet()->IsEmpty())
        return {};
    const QString id = IdAtual();
    if (DentroDoLimite(id))
        return QColor(0, 128, 0);
    return m_solicitados.contains(id) ? QColor(0, 0, 255) : QColor(255, 0, 0);
}

QString TAlcadaLiberacao::MontaDescricao(const QString& modelo, const QStringList& valores)
{
    QString texto = modelo;
    int inicio = 0;
    for (const QString& valor : valores) {
        const int marca = texto.indexOf(QLatin1String("%s"), inicio, Qt::CaseInsensitive);
        if (marca < 0)
            break;
        texto.replace(marca, 2, valor);
        // A value that itself holds "%s" is not filled again.
        inicio = marca + valor.size();
    }
    return texto;
}

bool TAlcadaLiberacao::SolicitaAutorizacao(TKxDbGrid* grid)
{
    if (m_foraDoLimite.isEmpty())
        return false;
    if (AlgumJaSolicitado(grid))
        throw EKxError(QStringLiteral("-Autorização já solicitada para o item!"));
    TCheckAutorizacao* autorizacao = CheckAutorizacao();
    autorizacao->NovaSolicitacao(Atividade, TipoDocumento, QString(), m_tipoAlcada);
    int adicionados = 0;
    {
        TKxClientDataSet* dados = DataSource->DataSet();
        alcadaliberacao::TPercurso percurso(dados);
        for (TKxBookmark marca : grid->SelectedBookmarks()) {
            dados->GotoBookmark(marca);
            if (CamposDescricao.isEmpty())
                continue;
            QStringList valores;
            for (const QString& campo : CamposDescricao)
                valores << dados->FieldByName(campo)->AsString().trimmed();
            autorizacao->AdicionaDocumento(IdAtual().toLongLong(), dados->FieldByName(CampoInfo)->AsString(),
                dados->FieldByName(CampoValor)->AsBCD(), MontaDescricao(Descricao, valores));
            ++adicionados;
        }
    }
    return adicionados > 0 && autorizacao->EnviaSolicitacao();
}
