// Measures the fixed-width file engine against plain buffered I/O of the same
// bytes: 100,000 lines of 240 bytes written through a record layout of 21
// columns (texts with accents, numbers with decimals, dates) and read back with
// the record recognised and every column split. The engine should stay within
// 5x of the plain write and of the plain read.
#include "benchcomum.h"
#include "kxcolformat.h"
#include "kxcolformatlist.h"
#include "kxformattext.h"

#include "kxexception.h"
#include "kxvalues.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const int kLines = KxBench::Tamanho(100000, 30);
const int kRounds = KxBench::Tamanho(5, 1);
// Engine time divided by plain time must stay at or below this for a phase to pass. report prints
// the verdict, and main returns 2 when either the write or the read ratio exceeds it.
constexpr double kLimit = 5.0;

// One column of the layout: its name, a format letter (N, C or D here), first and last position
// counted from 1 with both ends included, and decimal places. The width is fim - inicio + 1, so
// #NOSSO_NUMERO at 36..57 takes 22 positions.
struct Column {
    const char* nome;
    const char* formato;
    int inicio;
    int fim;
    int decimais;
};

// A bank remittance detail of 240 positions.
const Column kColumns[] = {
    {"#BANCO", "N", 1, 3, 0},        {"#LOTE", "N", 4, 7, 0},         {"#TIPO", "C", 8, 8, 0},
    {"#SEQ", "N", 9, 13, 0},         {"#SEGMENTO", "C", 14, 14, 0},   {"#MOVIMENTO", "N", 16, 17, 0},
    {"#AGENCIA", "N", 18, 22, 0},    {"#DV", "C", 23, 23, 0},         {"#CONTA", "N", 24, 35, 0},
    {"#NOSSO_NUMERO", "C", 36, 57, 0}, {"#DOCUMENTO", "C", 58, 72, 0}, {"#VENCIMENTO", "D", 73, 80, 0},
    {"#VALOR", "N", 81, 95, 2},      {"#EMISSAO", "D", 96, 103, 0},   {"#JUROS", "N", 104, 118, 2},
    {"#USO_EMPRESA", "C", 119, 143, 0}, {"#SACADO", "C", 144, 183, 0}, {"#ENDERECO", "C", 184, 223, 0},
    {"#CEP", "N", 224, 231, 0},      {"#CIDADE", "C", 232, 239, 0},   {"#UF", "C", 240, 240, 0},
};

// Gives a fresh engine the 240-position line, the date format and one record keyed "3" holding
// every kColumns entry. Both the write phase and the read phase call it, so their layouts are the
// same.
void BuildLayout(TKxFormatText& engine)
{
    engine.TamLinha = 240;
    // Eight characters, the width of the date columns #VENCIMENTO (73..80) and #EMISSAO (96..103).
    engine.FormatoData = QStringLiteral("DDMMAAAA");
    // The record key "3" is the value fill puts in #TIPO, and the key later passed to
    // GravaRegistro and Registro.
    TKxColFormatList* reg = engine.AddRegistro(QStringLiteral("3"));
    for (const Column& c : kColumns)
        reg->AddCol(QString::fromLatin1(c.nome), QString::fromLatin1(c.formato), c.inicio, c.fim)->Decimal = c.decimais;
}

// Returns the fastest sample of a phase. The vector must not be empty, which holds whenever
// kRounds is at least one.
double Best(const std::vector<double>& ms)
{
    return *std::min_element(ms.begin(), ms.end());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    KxRegisterValueTypes();
    TKxBenchFolder dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const QString enginePath = dir.filePath(QStringLiteral("engine.txt"));
    const QString plainPath = dir.filePath(QStringLiteral("plain.txt"));

    // Each list is indexed by i modulo its size. For i = 5 this gives sacados[1], enderecos[2] and
    // cidades[2], that is "José da Silva", "Travessa São João, 7" and "Maringá".
    const QStringList sacados = {QStringLiteral("Conceição Araújo Comércio Ltda"), QStringLiteral("José da Silva"),
                                 QStringLiteral("Indústria Paraná S/A"), QStringLiteral("Maria Luíza Gonçalves")};
    const QStringList enderecos = {QStringLiteral("Rua das Acácias, 123 - Apto 4"), QStringLiteral("Av. Brasil, 1000"),
                                   QStringLiteral("Travessa São João, 7")};
    const QStringList cidades = {QStringLiteral("São Paulo"), QStringLiteral("Curitiba"), QStringLiteral("Maringá")};
    const QString tipo = QStringLiteral("3"), segmento = QStringLiteral("P"), dv = QStringLiteral("X");
    const QString usoEmpresa = QStringLiteral("uso da empresa");
    // #VENCIMENTO cycles from base through base plus 364 days, and #EMISSAO is always base.
    const QDate base(2026, 1, 1);

    // Each round adds one sample per phase. Best later takes the minimum of each.
    std::vector<double> engineWrite, fillOnly, plainWrite, engineRead, plainRead;
    // Adds up the values the engine reads and the bytes the plain loop reads, and is printed with
    // the results.
    qint64 checksum = 0;
    // What a caller does for each line before writing it: reset the fillable
    // columns and set every value by name.
    auto fill = [&](TKxColFormatList* reg, int i) {
        reg->ResetConstantes();
        reg->ColByName(QStringLiteral("#BANCO"))->SetAsInteger(237);
        reg->ColByName(QStringLiteral("#LOTE"))->SetAsInteger(1);
        reg->ColByName(QStringLiteral("#TIPO"))->SetAsString(tipo);
        // i % 99999 + 1 keeps the sequence in 1..99999, five digits for positions 9..13. At i =
        // 99999 it wraps back to 1.
        reg->ColByName(QStringLiteral("#SEQ"))->SetAsInteger(i % 99999 + 1);
        reg->ColByName(QStringLiteral("#SEGMENTO"))->SetAsString(segmento);
        reg->ColByName(QStringLiteral("#MOVIMENTO"))->SetAsInteger(1);
        reg->ColByName(QStringLiteral("#AGENCIA"))->SetAsInteger(1234);
        reg->ColByName(QStringLiteral("#DV"))->SetAsString(dv);
        reg->ColByName(QStringLiteral("#CONTA"))->SetAsInteger(98765 + i % 100);
        reg->ColByName(QStringLiteral("#NOSSO_NUMERO"))->SetAsString(QString::number(1000000 + i));
        reg->ColByName(QStringLiteral("#DOCUMENTO"))->SetAsString(QString::number(i));
        reg->ColByName(QStringLiteral("#VENCIMENTO"))->SetAsDateTime(base.addDays(i % 365));
        // Computed in 64 bits and reduced modulo 1,000,000,000, so it never exceeds nine digits.
        // For example, i = 90000 gives 1,111,050,000, which is stored as 111,050,000.
        reg->ColByName(QStringLiteral("#VALOR"))->SetAsCurrency(qint64(i) * 12345 % 1000000000);
        reg->ColByName(QStringLiteral("#EMISSAO"))->SetAsDateTime(base);
        // Takes 0.0333 times a value from 0 to 49, so the largest value is 1.6317.
        reg->ColByName(QStringLiteral("#JUROS"))->SetValue(0.0333 * (i % 50));
        reg->ColByName(QStringLiteral("#USO_EMPRESA"))->SetAsString(usoEmpresa);
        reg->ColByName(QStringLiteral("#SACADO"))->SetAsString(sacados.at(i % sacados.size()));
        reg->ColByName(QStringLiteral("#ENDERECO"))->SetAsString(enderecos.at(i % enderecos.size()));
        // 80000000 plus i % 1000 always has eight digits, the width of #CEP at 224..231.
        reg->ColByName(QStringLiteral("#CEP"))->SetAsInteger(80000000 + i % 1000);
        reg->ColByName(QStringLiteral("#CIDADE"))->SetAsString(cidades.at(i % cidades.size()));
        reg->ColByName(QStringLiteral("#UF"))->SetAsString(QStringLiteral("PR"));
    };

    try {
        for (int round = 0; round < kRounds; ++round) {
            // --- engine write
            {
                // The engine is built and pointed at the temporary folder before the timer starts.
                // The timing therefore covers only creating, filling, writing and closing the
                // file.
                TKxFormatText engine;
                BuildLayout(engine);
                engine.Diretorio = dir.path();
                engine.NomeArquivo = QStringLiteral("engine.txt");
                TKxColFormatList* reg = engine.Registro(QStringLiteral("3"));
                QElapsedTimer timer;
                timer.start();
                engine.CriaArquivo();
                // Each line is filled through the same record pointer and then written under the
                // record key "3".
                for (int i = 0; i < kLines; ++i) {
                    fill(reg, i);
                    engine.GravaRegistro(tipo);
                }
                engine.FechaArquivo();
                engineWrite.push_back(timer.nsecsElapsed() / 1e6);
                // The caller's share: the same filling without writing.
                timer.start();
                // Uses the same pointer and the same values but writes no file. Subtracting this
                // time from the engine write time leaves the engine's own cost.
                for (int i = 0; i < kLines; ++i)
                    fill(reg, i);
                fillOnly.push_back(timer.nsecsElapsed() / 1e6);
            }

            // --- the same bytes, line by line through a buffered stream
            std::vector<std::string> lines;
            {
                // The engine's output is loaded and cut into lines before the plain timer starts.
                // The plain write then times only fwrite of identical bytes.
                QFile file(enginePath);
                if (!file.open(QIODevice::ReadOnly))
                    throw EKxError(QStringLiteral("não abriu o arquivo do motor"));
                const QByteArray all = file.readAll();
                // Each line must take exactly 242 bytes: the 240 of the record plus two more. Any
                // other file size ends the run with exit code 1 before the file is cut.
                if (all.size() != qint64(kLines) * 242) {
                    std::fprintf(stderr, "unexpected size %lld\n", static_cast<long long>(all.size()));
                    return 1;
                }
                lines.reserve(kLines);
                // Cuts at fixed 242-byte steps and keeps each line's two trailing bytes. The
                // joined lines therefore equal the engine file byte for byte, which is checked
                // after all rounds.
                for (qsizetype at = 0; at < all.size(); at += 242)
                    lines.emplace_back(all.constData() + at, 242);
            }
            {
                QElapsedTimer timer;
                timer.start();
                std::FILE* out = std::fopen(QFile::encodeName(plainPath).constData(), "wb");
                for (const std::string& line : lines)
                    std::fwrite(line.data(), 1, line.size(), out);
                std::fclose(out);
                plainWrite.push_back(timer.nsecsElapsed() / 1e6);
            }

            // --- engine read: record recognised, every column split, a few values taken
            {
                // Built again with the same layout as the writer, so the lines written are
                // recognised as record "3".
                TKxFormatText engine;
                BuildLayout(engine);
                engine.Diretorio = dir.path();
                engine.NomeArquivo = QStringLiteral("engine.txt");
                QElapsedTimer timer;
                timer.start();
                engine.AbreArquivo();
                TKxColFormatList* reg = engine.Registro(QStringLiteral("3"));
                // The column pointers are looked up once. After each LeRegistro they hold the
                // current line's values, so the loop reads them without a name lookup per line.
                TKxColFormat* valor = reg->ColByName(QStringLiteral("#VALOR"));
                TKxColFormat* seq = reg->ColByName(QStringLiteral("#SEQ"));
                int read = 0;
                while (!engine.Eof()) {
                    // An empty result ends the loop. A read count other than kLines then fails the
                    // run with exit code 1.
                    if (engine.LeRegistro(QStringLiteral("#TIPO")).isEmpty())
                        break;
                    checksum += valor->AsCurrency() + seq->AsInteger();
                    ++read;
                }
                engine.FechaLeitura();
                engineRead.push_back(timer.nsecsElapsed() / 1e6);
                if (read != kLines) {
                    std::fprintf(stderr, "read %d lines\n", read);
                    return 1;
                }
            }

            // --- plain read of the same file, line by line
            {
                // Reads the same engine file with POSIX getline. Each n includes the line's
                // ending, so a complete run adds kLines * 242 to checksum.
                QElapsedTimer timer;
                timer.start();
                std::FILE* in = std::fopen(QFile::encodeName(enginePath).constData(), "rb");
                char* buffer = nullptr;
                size_t capacity = 0;
                qint64 bytes = 0;
                ssize_t n = 0;
                while ((n = getline(&buffer, &capacity, in)) > 0)
                    bytes += n;
                std::free(buffer);
                std::fclose(in);
                plainRead.push_back(timer.nsecsElapsed() / 1e6);
                checksum += bytes;
            }
        }
    } catch (const EKxError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }

    // Runs once after all rounds. The last plain copy must equal the engine file byte for byte, or
    // the program exits with code 1.
    QFile a(enginePath), b(plainPath);
    a.open(QIODevice::ReadOnly);
    b.open(QIODevice::ReadOnly);
    if (a.readAll() != b.readAll()) {
        std::fprintf(stderr, "plain copy differs\n");
        return 1;
    }

    // Prints one phase. The ratio is engine time over plain time, and lines per second is kLines
    // divided by seconds: 100,000 lines in 250 ms gives 400,000 lines/s. Returns whether the ratio
    // is within kLimit.
    auto report = [](const char* what, double engineMs, double plainMs) {
        const double ratio = engineMs / plainMs;
        std::printf("%-6s engine %8.1f ms  %10.0f lines/s | plain %7.1f ms  %11.0f lines/s | %.2fx %s\n", what,
                    engineMs, kLines / (engineMs / 1000), plainMs, kLines / (plainMs / 1000), ratio,
                    ratio <= kLimit ? "ok" : "ABOVE 5x");
        return ratio <= kLimit;
    };
    std::printf("%d lines of 240 bytes, best of %d rounds (checksum %lld)\n", kLines, kRounds,
                static_cast<long long>(checksum));
    const bool w = report("write", Best(engineWrite), Best(plainWrite));
    // The engine's file and the plain copy were compared above, and every line read back.
    KxBenchResultado("formattext/write", Best(engineWrite), Best(plainWrite), "ms", TKxBenchMeta::Razao(kLimit), true);
    std::printf("       of the write, filling the columns by name (ResetConstantes, ColByName, setters): %.1f ms\n",
                Best(fillOnly));
    const bool r = report("read", Best(engineRead), Best(plainRead));
    KxBenchResultado("formattext/read", Best(engineRead), Best(plainRead), "ms", TKxBenchMeta::Razao(kLimit), true);
    // Exits with 0 only when both write and read pass, and with 2 when either ratio is above
    // kLimit.
    return w && r ? 0 : 2;
}
