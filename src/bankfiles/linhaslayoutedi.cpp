#include "linhaslayoutedi.h"

#include <QRegularExpression>

void TLinhasLayoutEDI::Inicia()
{
    m_codigos.fill(QString());
    m_descricoes.fill(QString());
}

void TLinhasLayoutEDI::SetCodigo(int linha, const QString& codigo)
{
    m_codigos.at(size_t(linha)) = codigo.trimmed().left(kTamanhoCodigo);
}

void TLinhasLayoutEDI::SetDescricao(int linha, const QString& descricao)
{
    m_descricoes.at(size_t(linha)) = descricao;
}

QStringList TLinhasLayoutEDI::Itens() const
{
    QStringList itens;
    for (int i = 0; i < kLinhas; ++i) {
        const QString codigo = m_codigos.at(size_t(i)).trimmed();
        const QString descricao = m_descricoes.at(size_t(i)).trimmed();
        if (!codigo.isEmpty() && !descricao.isEmpty())
            itens << codigo + QStringLiteral(" - ") + descricao;
    }
    return itens;
}

QString TLinhasLayoutEDI::GetTextoLinhas() const
{
    QString texto;
    for (const QString& item : Itens())
        texto += item + QStringLiteral("\r\n");
    return texto;
}

void TLinhasLayoutEDI::CarregaGradeLinhas(const QString& texto)
{
    static const QRegularExpression quebra(QStringLiteral("\r\n|\n|\r"));
    QStringList linhas = texto.split(quebra);
    if (!linhas.isEmpty() && linhas.constLast().isEmpty())
        linhas.removeLast();
    for (int i = 0; i < linhas.size() && i < kLinhas; ++i) {
        const QString& linha = linhas.at(i);
        const qsizetype traco = linha.indexOf(u'-');
        if (traco < 0)
            continue;
        SetCodigo(i, linha.left(traco));
        SetDescricao(i, linha.mid(traco + 1).trimmed());
    }
}

QString TLinhasLayoutEDI::CodigoDaLinha(const QString& item)
{
    const qsizetype traco = item.indexOf(u'-');
    return traco < 0 ? QString() : item.left(traco).trimmed();
}
