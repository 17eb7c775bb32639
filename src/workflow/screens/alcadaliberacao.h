#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QStringList>

class TKxDataSource;
class TKxDbGrid;

// The approval limits of a release screen's document grid: for each row it
// checks whether the logged user may release the document alone and whether
// an authorisation was already asked, gives the row its colour, and sends one
// authorisation request for the ticked rows. The screen creates it, sets the
// properties and keeps it while the grid lives.
class TAlcadaLiberacao final {
public:
    TAlcadaLiberacao() = default;
    TAlcadaLiberacao(const TAlcadaLiberacao&) = delete;
    TAlcadaLiberacao& operator=(const TAlcadaLiberacao&) = delete;

    int TipoAlcada() const { return m_tipoAlcada; }
    // Also records whether limits of that type are in use.
    void SetTipoAlcada(int tipo);
    int TipoDocumento = 0;
    QString Atividade;
    QPointer<TKxDataSource> DataSource;
    QString CampoId;
    QString CampoValor;
    QString CampoInfo;
    // The text of a request entry; each "%s" takes the next field of CamposDescricao.
    QString Descricao;
    QStringList CamposDescricao;

    bool EmUso() const { return m_emUso; }
    // Recomputes both lists over every row; the ticks are cleared.
    void VerificaDocumentos(TKxDbGrid* grid);
    bool DentroDoLimite(const QString& id) const;
    bool AutorizacaoSolicitada(const QString& id) const;
    bool TodosDentroDoLimite(TKxDbGrid* grid);
    bool AlgumJaSolicitado(TKxDbGrid* grid);
    // The font colour of the current row; invalid when the grid's own applies.
    QColor CorDaLinha(TKxDbGrid* grid, bool estadoLinha) const;
    // Sends one request for the ticked rows; true when it was sent.
    bool SolicitaAutorizacao(TKxDbGrid* grid);

    // Descricao with its "%s" marks replaced, first to last.
    static QString MontaDescricao(const QString& modelo, const QStringList& valores);

private:
    QString IdAtual() const;

    int m_tipoAlcada = 0;
    bool m_emUso = false;
    QStringList m_foraDoLimite;
    QStringList m_solicitados;
};
