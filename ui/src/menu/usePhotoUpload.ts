// The dish editor's photo: a picked file is prepared (scaled, with its
// thumbnail) and uploaded at once; a save made meanwhile waits for it and takes
// its reference from the upload's answer.

import { useRef, useState, type RefObject } from "react";
import { commandApi, errorText } from "../ipc";
import { useApiErrorHandler } from "../session/SessionProvider";
import type { Photo } from "./foodNotices";
import { ImagePrepError, prepareDishImage } from "./prepareDishImage";

export interface PhotoUpload {
  photo: Photo;
  busy: boolean;
  picker: RefObject<HTMLInputElement | null>;
  pick: (file: File | undefined) => void;
  /** The photo still on its way: resolves with its reference, or null when it failed; null when none is. */
  pending: () => Promise<string | null> | null;
}

export function usePhotoUpload(onUploaded: (url: string) => void): PhotoUpload {
  const handleError = useApiErrorHandler();
  const [photo, setPhoto] = useState<Photo>({ phase: "idle" });
  const picker = useRef<HTMLInputElement>(null);
  const task = useRef<Promise<string | null> | null>(null);

  const pick = (file: File | undefined) => {
    if (!file) return;
    const upload = (async (): Promise<string | null> => {
      setPhoto({ phase: "preparing" });
      try {
        const prepared = await prepareDishImage(file);
        setPhoto({ phase: "uploading" });
        const uploaded = await commandApi.menuUploadImage(prepared.full, prepared.thumb);
        onUploaded(uploaded.url);
        setPhoto({ phase: "done", preview: prepared.previewUrl });
        return uploaded.url;
      } catch (failure) {
        setPhoto({
          phase: "error",
          text: failure instanceof ImagePrepError ? failure.message : errorText(handleError(failure)),
        });
        return null;
      } finally {
        if (picker.current) picker.current.value = "";
      }
    })();
    task.current = upload;
    void upload.finally(() => {
      if (task.current === upload) task.current = null;
    });
  };

  return {
    photo,
    busy: photo.phase === "preparing" || photo.phase === "uploading",
    picker,
    pick,
    pending: () => task.current,
  };
}
