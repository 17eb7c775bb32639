#include "gradedefinicoes.h"

#include "kxconnection.h"
#include "kxsql.h"

#include <QRegularExpression>

TGradeDefinicoes::TMacros TGradeDefinicoes::MacrosDoTipo(TKxConnection* conexao, int tipo)
{
    TMacros macros;
    if (tipo <= 0)
        return macros;
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(conexao ? conexao : TKxConnection::GetDefault(),
                      QStringLiteral("SELECT MACRO, TAG FROM ALLEDIMACRO WHERE FK_EDITIPO = :TIPO ORDER BY MACRO"),
                      {{QStringLiteral("TIPO"), tipo}});
    for (const kxsql::TRow& linha : linhas)
        macros.append({kxsql::Text(linha.at(0)), kxsql::Text(linha.at(1))});
    return macros;
}

void TGradeDefinicoes::Monta(const TMacros& macros)
{
    m_linhas.clear();
    for (const auto& [macro, tag] : macros) {
        if (tag.contains(u'I'))
            m_linhas.append({macro, QString()});
    }
}

void TGradeDefinicoes::CarregaDefinicoes(const QString& texto)
{
    for (TLinha& linha : m_linhas)
        linha.Conteudo.clear();
    static const QRegularExpression quebra(QStringLiteral("\r\n|\n|\r"));
    for (const QString& definicao : texto.split(quebra, Qt::SkipEmptyParts)) {
        const qsizetype igual = definicao.indexOf(u'=');
        if (igual < 0)
            continue;
        const QString nome = definicao.left(igual);
        for (TLinha& linha : m_linhas) {
            if (linha.Macro == nome) {
                linha.Conteudo = definicao.mid(igual + 1);
                break;
            }
        }
    }
}

QString TGradeDefinicoes::GetDefinicoes() const
{
    QString texto;
    for (const TLinha& linha : m_linhas)
        texto += linha.Macro + u'=' + linha.Conteudo + QStringLiteral("\r\n");
    return texto;
}

void TGradeDefinicoes::TrocaMacros(const TMacros& macros)
{
    const QString atuais = GetDefinicoes();
    Monta(macros);
    CarregaDefinicoes(atuais);
}
