// Slot files against an independent writer and reader: Python's struct, zlib and cp932.
#include "savedatatest.h"

namespace savedata_test {
namespace {

// Writes or reads a slot file from the byte layout alone.
constexpr const char* kProgram = R"(import struct, sys, zlib

def s(text):
    b = text.encode('cp932')
    if len(b) < 255: return bytes([len(b)]) + b
    if len(b) < 0xFFFE: return b'\xff' + struct.pack('<H', len(b)) + b
    return b'\xff\xff\xff' + struct.pack('<I', len(b)) + b

class Reader:
    def __init__(self, data): self.data, self.pos = data, 0
    def take(self, n):
        assert self.pos + n <= len(self.data), 'past the end'
        self.pos += n
        return self.data[self.pos - n:self.pos]
    def int(self): return struct.unpack('<i', self.take(4))[0]
    def count(self):
        n = struct.unpack('<H', self.take(2))[0]
        return struct.unpack('<I', self.take(4))[0] if n == 0xFFFF else n
    def str(self):
        n = self.take(1)[0]
        if n == 0xFF:
            n = struct.unpack('<H', self.take(2))[0]
            assert n != 0xFFFE, 'wide string'
            if n == 0xFFFF: n = struct.unpack('<I', self.take(4))[0]
        return self.take(n).decode('cp932')

if sys.argv[1] == 'write':
    a = b''.join(s(x) for x in [''] * 7)
    a += struct.pack('<H', 2) + s('序章.OLS/S') + s('第二章.OLS/' + 'L' * 300)
    a += s('EV09') + struct.pack('<H', 1) + s('好感度') + struct.pack('<i', -42)
    a += struct.pack('<ii', 2, 0) + s('EV09') + struct.pack('<H', 0) + struct.pack('<H', 0) + s('') + struct.pack('<ii', 0, 2)
    a += struct.pack('<i', 12)
    data = zlib.compress(a, 9)
    header = struct.pack('<HBIBI', 100, 1, len(data), 1, 1234567890)
    open('save/SAVE06.ODT', 'wb').write(b'OrvexUserData' + struct.pack('<H', 12) + header + data)
else:
    f = open('save/Save07.ODT', 'rb').read()
    assert f[:13] == b'OrvexUserData'
    (hl, version, compressed, length, another, when) = struct.unpack('<HHBIBI', f[13:27])
    assert (hl, version, another) == (12, 100, 0) and length == len(f) - 27
    r = Reader(zlib.decompress(f[27:]) if compressed else f[27:])
    settings = [r.str() for _ in range(7)]
    labels = [r.str() for _ in range(r.count())]
    picture = r.str()
    params = [(r.str(), r.int()) for _ in range(r.count())]
    kind, _ = r.int(), r.int()
    scene = r.str()
    print(compressed, labels[-1][:12], len(labels[-1].encode('cp932')), picture, params, kind, scene)
)";

// Both sides meet in the save folder: the program uses relative paths and Shell runs it inside the
// game folder. It shares no code with the engine, so a mistake made alike in the engine's writer
// and reader still shows up here.
class InteropTest : public SaveDataTest {
 protected:
  void SetUp() override {
    // Skipping in SetUp returns before the program is written and keeps the test body from
    // running. zlib is imported as well because a Python can be built without it.
    if (Shell("python3 -c 'import zlib, struct'").first != 0) GTEST_SKIP() << "python3 with zlib is not installed";
    game.folder.Write("program.py", kProgram);
  }
};

TEST_F(InteropTest, PythonWrittenSlotLoads) {
  // Shell merges stderr into the output, so the empty string also rules out warnings and
  // tracebacks.
  ASSERT_EQ(Shell("python3 program.py write"), (std::pair<int, std::string>{0, ""}));
  ASSERT_EQ(data.LoadGame("SAVE06"), 0) << data.lastError();
  ASSERT_EQ(host.passedLabels.size(), 2u);
  EXPECT_EQ(host.passedLabels[0], Sjis("序章.OLS/S"));
  // This label has 6 + 5 + 300 = 311 bytes in cp932, which takes it through the two-byte length
  // form.
  EXPECT_EQ(host.passedLabels[1], Sjis("第二章.OLS/") + std::string(300, 'L'));
  EXPECT_EQ(host.eventPicture, "EV09");
  EXPECT_EQ(host.params.GetParam(Sjis("好感度")), -42);
  EXPECT_EQ(host.scene.scene.sceneKind, 2);
  // The track is the last value of the archive, behind the scene, so it comes out right only if
  // the scene was read to its exact length.
  EXPECT_EQ(host.musicTrack, 12);
  // This flag travels in the file header, not in the archive.
  EXPECT_EQ(game.settings.another.AnotherStoryActive, 1);
  EXPECT_EQ(data.currentHeader().dwSaveTime, 1234567890u);
}

TEST_F(InteropTest, OurSlotReadsInPython) {
  for (int compress : {0, 1}) {
    SetCompression(compress);
    // Sets the label history anew, so the long label of the first pass does not pile up in the
    // second. No snapshot is taken, so the save holds the label added below.
    FillStory();
    // 終章.OLS/ is 9 bytes and 246 more make 255, the first length that no longer fits the one-byte
    // form.
    host.passedLabels.push_back(Sjis("終章.OLS/") + std::string(246, 'X'));  // 255 bytes
    ASSERT_EQ(data.SaveGame("Save07"), 0);
    // The program prints the first 12 characters of the last label, here 7 and five X, then its
    // full byte length. It checks the header itself, and a failed assertion there changes both the
    // exit code and the output.
    EXPECT_EQ(Shell("python3 program.py read"),
              (std::pair<int, std::string>{0, std::to_string(compress) +
                                                  " 終章.OLS/XXXXX 255 EV03 [('LOVE', 7), ('FLAG', -1)] 3 BG01\n"}));
  }
}

}  // namespace
}  // namespace savedata_test
