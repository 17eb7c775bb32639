#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVector>

class TKxDbGrid;

// Shows, in the columns of a register's detail grid, the description of the
// key a row holds (a formula's, an operation's, a group's) instead of the key.
// Each column title names the fixed two-column statement (key, text) whose
// rows are read again by Recarrega, so a list edited elsewhere shows fresh.
class TDescricoesGrade : public QObject {
    Q_OBJECT
public:
    struct TColuna {
        QString Titulo;
        QString Sql;
    };

    TDescricoesGrade(TKxDbGrid* grid, const QVector<TColuna>& colunas);

    void Recarrega();
    // The text shown for `chave` in the column titled `titulo`; the key itself when unknown.
    QString Texto(const QString& titulo, const QString& chave) const;

private:
    QVector<TColuna> m_colunas;
    QHash<QString, QHash<QString, QString>> m_textos;
};
